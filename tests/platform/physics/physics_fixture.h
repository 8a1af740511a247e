/*
 * Gives each physics test its own World, helpers that fill it with simple bodies, and a behaviour
 * that records the physics callbacks it receives. A test creates objects with Make, Ball or
 * Ground, advances them with Step, and reads the results from the returned references or from a
 * CallbackLog added beside a collider.
 */
#pragma once
// A running World with helpers to build small physics scenes and step them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"

namespace ss::test {

// Writes every physics callback it gets as "<kind> <other object>", with the step it came in.
class CallbackLog : public Behaviour {
 public:
    struct Entry {
        std::string text;
        uint64_t step;
    };
    std::vector<Entry> entries;
    // Copies of the contacts, in the same order as the "contact" entries, so a test can inspect
    // them after the callback has returned. Trigger callbacks add only text.
    std::vector<Contact> contacts;

    void OnContactBegin(const Contact& c) override {
        Add("contact " + c.otherObject->Name());
        contacts.push_back(c);
    }
    void OnTriggerEnter(Collider& c) override { Add("enter " + c.GetObject().Name()); }
    void OnTriggerStay(Collider& c) override { Add("stay " + c.GetObject().Name()); }
    void OnTriggerExit(Collider& c) override { Add("exit " + c.GetObject().Name()); }

    // Compares the whole text, so "contact Ball" does not count an entry for an object whose name
    // merely begins with Ball.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& e : entries) n += e.text == text;
        return n;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    }

 private:
    void Add(std::string text) { entries.push_back({std::move(text), Time::PhysicsStepCount()}); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
    // Used in the tests' expected values, while Step reads Time::FixedDeltaTime(); the formulas
    // hold only as long as the two agree.
    static constexpr float kStep = 0.02f;

    World world;

    PhysicsWorld& Physics() { return world.GetSystem<PhysicsWorld>(); }

    // One frame per physics step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.Frame(Time::FixedDeltaTime());
    }

    Object& Make(const std::string& name, Vec3 position, Object* parent = nullptr) {
        Object& o = world.CreateObject(name, parent);
        // Sets the world position after the parent is attached, so position is not relative to the
        // parent.
        o.GetTransform().SetPosition(position);
        return o;
    }

    RigidBody& Ball(const std::string& name, Vec3 position, float radius = 0.5f, float mass = 1) {
        Object& o = Make(name, position);
        o.AddComponent<SphereCollider>()->radius = radius;
        RigidBody* rb = o.AddComponent<RigidBody>();
        rb->mass = mass;
        return *rb;
    }

    // A static slab whose top face is at height top.
    BoxCollider& Ground(float top = 0, const std::string& name = "Ground") {
        // The slab is 1 m thick, so its centre sits half a metre below the top: top 0 gives a slab
        // from -1 to 0.
        Object& o = Make(name, {0, top - 0.5f, 0});
        BoxCollider* box = o.AddComponent<BoxCollider>();
        box->size = {40, 1, 40};
        return *box;
    }
};

}  // namespace ss::test
