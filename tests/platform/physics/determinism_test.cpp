/*
 * Simulates a jointed chain in a fresh World on each call and folds the final positions and
 * rotations of its links into one hash. Two runs from the same start must give equal hashes, which
 * makes even a last-bit difference between them show up. A third run with a slightly moved start
 * must give another hash.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"

namespace ss {
namespace {

// Works on the bits of the float rather than its value, so even 0 and -0 count as different. Each
// value is xored in and the sum multiplied modulo 2^64, which makes the result depend on the order
// of the calls.
void Mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
}

// A five-link chain dropped spinning onto a floor; the hash of every link's transform after
// `steps` physics steps. `nudge` moves the first link by that many metres.
uint64_t ChainHash(int steps, float nudge) {
    World world;
    Object& floor = world.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {20, 1, 20};
    std::vector<Object*> links;
    RigidBody* previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        Object& link = world.CreateObject("Link" + std::to_string(i));
        link.GetTransform().SetPosition({0.5f * i + (i == 0 ? nudge : 0), 3, 0});
        link.GetTransform().SetRotation(Quat::Euler(0, 0, 90));
        CapsuleCollider* c = link.AddComponent<CapsuleCollider>();
        c->radius = 0.1f;
        c->height = 0.5f;
        RigidBody* body = link.AddComponent<RigidBody>();
        if (previous) {
            ConfigurableJoint* j = link.AddComponent<ConfigurableJoint>();
            j->connectedBody = previous;
            // The quarter turn about z points the link's local +y along world -x, so this anchor
            // lies 0.25 m back toward the previous link, halfway between centres 0.5 m apart.
            j->anchor = {0, 0.25f, 0};
            j->angularXMotion = JointMotion::Limited;
            j->lowAngularXLimit.limit = -40;
            j->highAngularXLimit.limit = 40;
            j->angularZMotion = JointMotion::Limited;
            j->angularZLimit.limit = 50;
            j->angularYZDrive = {200, 5, 1e6f};
            j->targetRotation = Quat::Euler(0, 0, 15);
        } else {
            // Only the first link is set moving; the others get their motion from gravity, the
            // joints and contacts.
            body->SetAngularVelocity({1, 2, 3});
            body->SetVelocity({0.5f, 2, 0});
        }
        previous = body;
        links.push_back(&link);
    }
    for (int i = 0; i < steps; ++i) world.Frame(0.02);
    uint64_t h = 1469598103934665603ull;
    for (Object* link : links) {
        const Transform& t = link->GetTransform();
        const Vec3 p = t.Position();
        const Quat q = t.Rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) Mix(h, v);
    }
    return h;
}

TEST(PhysicsDeterminism, AJointedChainGivesTheSameTransformsBitForBit) {
    // A thousand frames of 0.02 s make 20 simulated seconds, which gives a tiny divergence time to
    // grow and spread along the chain.
    const uint64_t first = ChainHash(1000, 0);
    EXPECT_EQ(first, ChainHash(1000, 0));
    // The hash does see the simulation: a millimetre at the start changes it.
    EXPECT_NE(first, ChainHash(1000, 0.001f));
}

}  // namespace
}  // namespace ss
