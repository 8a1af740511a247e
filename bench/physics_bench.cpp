// The physics step of an 11-body, 10-joint ragdoll bouncing on a box (and of two of them), through
// our layer and through bare Bullet on the same scene: same shapes, masses, joint frames, limits,
// contact materials and solver settings. Every 150 steps each figure is dropped again, so the run
// mixes flight, impacts and resting contact. BM_RagdollStepRatio runs both in the same run and
// reports the ratio, from one figure to 64 (ours_us per figure shows whether the step stays
// linear in figures). Goal: our step at most 1.15 x the bare one.
//
// The drives differ by nature: ours are implicit rows of our own, the bare scene uses Bullet's
// springs, so the two figures move a little differently. With drives off (second argument 0)
// both solve the very same constraints, and the ratio is the layer's own cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace ss {
namespace {

constexpr float kStep = 0.02f;
constexpr int kCycle = 150;  // steps between drops
constexpr float kDropHeight = 2.0f;

// One body part: a capsule along `axis` at `position` (world, figure at the origin), joined to
// part `parent` at `pivot` (world).
struct PartSpec {
    const char* name;
    int parent;
    Vec3 position;
    float radius, height;
    int axis;
    float mass;
    Vec3 pivot;
    float swing;  // ± degrees about the joint's y and z
    float twist;  // ± degrees about its x
};

const std::vector<PartSpec>& Figure() {
    static const std::vector<PartSpec> parts = {
        {"Hips", -1, {0, 1.0f, 0}, 0.14f, 0.45f, 0, 8, {}, 0, 0},
        {"Spine", 0, {0, 1.35f, 0}, 0.13f, 0.45f, 1, 10, {0, 1.12f, 0}, 30, 20},
        {"Head", 1, {0, 1.75f, 0}, 0.11f, 0.3f, 1, 4, {0, 1.6f, 0}, 40, 40},
        {"UpperArmL", 1, {-0.38f, 1.5f, 0}, 0.06f, 0.34f, 0, 2, {-0.2f, 1.5f, 0}, 80, 40},
        {"LowerArmL", 3, {-0.7f, 1.5f, 0}, 0.05f, 0.32f, 0, 1.5f, {-0.55f, 1.5f, 0}, 70, 10},
        {"UpperArmR", 1, {0.38f, 1.5f, 0}, 0.06f, 0.34f, 0, 2, {0.2f, 1.5f, 0}, 80, 40},
        {"LowerArmR", 5, {0.7f, 1.5f, 0}, 0.05f, 0.32f, 0, 1.5f, {0.55f, 1.5f, 0}, 70, 10},
        {"UpperLegL", 0, {-0.12f, 0.72f, 0}, 0.08f, 0.45f, 1, 5, {-0.12f, 0.92f, 0}, 60, 20},
        {"LowerLegL", 7, {-0.12f, 0.3f, 0}, 0.06f, 0.42f, 1, 3, {-0.12f, 0.5f, 0}, 70, 5},
        {"UpperLegR", 0, {0.12f, 0.72f, 0}, 0.08f, 0.45f, 1, 5, {0.12f, 0.92f, 0}, 60, 20},
        {"LowerLegR", 9, {0.12f, 0.3f, 0}, 0.06f, 0.42f, 1, 3, {0.12f, 0.5f, 0}, 70, 5},
    };
    return parts;
}
constexpr float kDriveSpring = 300, kDriveDamper = 10;
constexpr float kBounciness = 0.5f, kFriction = 0.6f;

Vec3 DropOffset(int figure) { return {figure * 2.5f, kDropHeight, 0}; }

// ---------------------------------------------------------------- through our layer

struct OurScene {
    std::unique_ptr<World> world = std::make_unique<World>();
    PhysicsWorld* physics = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<BodyPose> start;

    OurScene(int figures, bool drives) {
        physics = &world->GetSystem<PhysicsWorld>();
        Object& ground = world->CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        BoxCollider* box = ground.AddComponent<BoxCollider>();
        box->size = {30, 1, 30};
        box->material.bounciness = kBounciness;
        box->material.friction = kFriction;
        for (int f = 0; f < figures; ++f) {
            std::vector<Object*> objects;
            std::vector<RigidBody*> figureBodies;
            for (const PartSpec& p : Figure()) {
                // Parts are children of their parent part, as in a figure's bone hierarchy.
                Object& o = world->CreateObject(p.name, p.parent < 0 ? nullptr : objects[p.parent]);
                o.SetLayer(f == 0 ? 8 : 11);
                o.GetTransform().SetPosition(p.position + DropOffset(f));
                CapsuleCollider* c = o.AddComponent<CapsuleCollider>();
                c->radius = p.radius;
                c->height = p.height + 2 * p.radius;
                c->direction = static_cast<CapsuleCollider::Direction>(p.axis);
                c->material.bounciness = kBounciness;
                c->material.friction = kFriction;
                RigidBody* b = o.AddComponent<RigidBody>();
                b->mass = p.mass;
                b->angularDrag = 0;  // the bare scene has no damping either
                if (p.parent >= 0) {
                    ConfigurableJoint* j = o.AddComponent<ConfigurableJoint>();
                    j->connectedBody = figureBodies[p.parent];
                    j->anchor = p.pivot - p.position;
                    j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Limited;
                    j->lowAngularXLimit.limit = -p.twist;
                    j->highAngularXLimit.limit = p.twist;
                    j->angularYLimit.limit = p.swing;
                    j->angularZLimit.limit = p.swing;
                    if (drives) j->angularXDrive = j->angularYZDrive = {kDriveSpring, kDriveDamper, 1e6f};
                    j->targetRotation = Quat::Euler(0, 0, 10);
                }
                objects.push_back(&o);
                figureBodies.push_back(b);
                bodies.push_back(b);
                start.push_back({o.GetTransform().Position(), o.GetTransform().Rotation()});
            }
        }
    }
    void Drop() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->GetTransform().SetPositionAndRotation(start[i].position, start[i].rotation);
            bodies[i]->SetVelocity({});
            bodies[i]->SetAngularVelocity({0, 0, i == 0 ? 2.0f : 0.0f});
        }
    }
    void Step() {
        physics->PhysicsStep(kStep);
        physics->AfterPhysicsStep();
    }
};

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
    std::vector<btTransform> start;
    std::unique_ptr<btCollisionObject> ground;

    BareScene(int figures, bool drives) {
        world.setGravity(btVector3(0, -9.81f, 0));
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(15, 0.5f, 15)));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes.back().get());
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        // Bullet multiplies the two sides' values where we average equal ones: square roots match.
        ground->setRestitution(std::sqrt(kBounciness));
        ground->setFriction(std::sqrt(kFriction));
        world.addCollisionObject(ground.get());
        for (int f = 0; f < figures; ++f) {
            const size_t first = bodies.size();
            for (const PartSpec& p : Figure()) {
                if (p.axis == 0)
                    shapes.push_back(std::make_unique<btCapsuleShapeX>(p.radius, p.height));
                else
                    shapes.push_back(std::make_unique<btCapsuleShape>(p.radius, p.height));
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(p.mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shapes.back().get(), inertia);
                info.m_linearSleepingThreshold = 0.05f;
                info.m_angularSleepingThreshold = 0.05f;
                const Vec3 at = p.position + DropOffset(f);
                info.m_startWorldTransform =
                    btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
                bodies.push_back(std::make_unique<btRigidBody>(info));
                btRigidBody& b = *bodies.back();
                b.setFlags(0);
                b.setRestitution(std::sqrt(kBounciness));
                b.setFriction(std::sqrt(kFriction));
                world.addRigidBody(&b);
                start.push_back(b.getWorldTransform());
                if (p.parent < 0) continue;
                btRigidBody& parent = *bodies[first + p.parent];
                const btVector3 pivot(p.pivot.x + DropOffset(f).x, p.pivot.y + DropOffset(f).y, p.pivot.z);
                const btTransform inParent(btQuaternion::getIdentity(),
                                           pivot - parent.getWorldTransform().getOrigin());
                const btTransform inChild(btQuaternion::getIdentity(),
                                          pivot - b.getWorldTransform().getOrigin());
                auto j =
                    std::make_unique<btGeneric6DofSpring2Constraint>(parent, b, inParent, inChild, RO_XYZ);
                const float twist = p.twist * SIMD_RADS_PER_DEG, swing = p.swing * SIMD_RADS_PER_DEG;
                j->setLimit(3, -twist, twist);
                j->setLimit(4, -swing, swing);
                j->setLimit(5, -swing, swing);
                for (int axis = 3; axis < 6 && drives; ++axis) {
                    j->enableSpring(axis, true);
                    j->setStiffness(axis, kDriveSpring);
                    j->setDamping(axis, kDriveDamper);
                }
                j->setEquilibriumPoint(5, 10 * SIMD_RADS_PER_DEG);
                world.addConstraint(j.get(), true);
                joints.push_back(std::move(j));
            }
        }
    }
    ~BareScene() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
    void Drop() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->setCenterOfMassTransform(start[i]);
            bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
            bodies[i]->setAngularVelocity(btVector3(0, 0, i == 0 ? 2.0f : 0.0f));
            bodies[i]->activate(true);
        }
    }
    void Step() { world.stepSimulation(kStep, 0, kStep); }
};

template <class Scene>
void BM_RagdollStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    scene.Drop();
    int n = 0;
    for (auto _ : state) {
        if (++n % kCycle == 0) scene.Drop();
        scene.Step();
    }
}
BENCHMARK(BM_RagdollStep<OurScene>)
    ->Name("BM_RagdollStep/ours")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollStep<BareScene>)
    ->Name("BM_RagdollStep/bare")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// Both in one run, a drop cycle each in turn, so they share the machine's state.
void BM_RagdollStepRatio(benchmark::State& state) {
    const int figures = static_cast<int>(state.range(0));
    const bool drives = state.range(1) != 0;
    OurScene ours(figures, drives);
    BareScene bare(figures, drives);
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    long steps = 0;
    for (auto _ : state) {
        ours.Drop();
        auto t0 = Clock::now();
        for (int i = 0; i < kCycle; ++i) ours.Step();
        auto t1 = Clock::now();
        bare.Drop();
        auto t2 = Clock::now();
        for (int i = 0; i < kCycle; ++i) bare.Step();
        auto t3 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t3 - t2).count();
        steps += kCycle;
    }
    state.counters["ours_us"] = oursSeconds / steps * 1e6;
    state.counters["bare_us"] = bareSeconds / steps * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    state.counters["ours_us_per_figure"] = oursSeconds / steps * 1e6 / figures;
    state.SetLabel("goal: ratio at most 1.15");
}
BENCHMARK(BM_RagdollStepRatio)
    ->ArgNames({"figures", "drives"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({8, 1})
    ->Args({64, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ss
