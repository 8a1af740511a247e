#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ss::test {
namespace {

class PhysicsTrigger : public PhysicsFixture {
 protected:
    // A static trigger box around the origin with a log on it.
    CallbackLog& Volume(Vec3 size = {2, 2, 2}) {
        Object& o = Make("Volume", {0, 0, 0});
        BoxCollider* box = o.AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return *o.AddComponent<CallbackLog>();
    }
    // A weightless ball gliding along x.
    RigidBody& Glider(float x, float speed) {
        RigidBody& b = Ball("Glider", {x, 0, 0}, 0.25f);
        b.useGravity = false;
        b.SetVelocity({speed, 0, 0});
        return b;
    }
};

TEST_F(PhysicsTrigger, EnterStaysEveryStepThenExitOnBothSides) {
    CallbackLog& volume = Volume();
    RigidBody& glider = Glider(-3, 5);
    CallbackLog& gliderLog = *glider.GetObject().AddComponent<CallbackLog>();
    Step(60);

    ASSERT_EQ(1, volume.Count("enter Glider"));
    ASSERT_EQ(1, volume.Count("exit Glider"));
    // From the enter to the exit, exactly one stay per step.
    uint64_t enter = 0, exit = 0;
    std::vector<uint64_t> stays;
    for (const auto& e : volume.entries) {
        if (e.text == "enter Glider") enter = e.step;
        if (e.text == "exit Glider") exit = e.step;
        if (e.text == "stay Glider") stays.push_back(e.step);
    }
    ASSERT_FALSE(stays.empty());
    EXPECT_EQ(enter, stays.front());
    EXPECT_EQ(exit - 1, stays.back());
    for (size_t i = 1; i < stays.size(); ++i) EXPECT_EQ(stays[i - 1] + 1, stays[i]);
    // Inside for the 3 m of box plus ball at 5 m/s, give or take a step.
    EXPECT_NEAR((2 + 0.5f) / 5 / kStep, static_cast<float>(stays.size()), 1.5f);
    EXPECT_EQ("enter Glider", volume.entries.front().text);

    // The glider hears the same story about the volume, and a trigger pushes nothing.
    EXPECT_EQ(1, gliderLog.Count("enter Volume"));
    EXPECT_EQ(static_cast<int>(stays.size()), gliderLog.Count("stay Volume"));
    EXPECT_EQ(1, gliderLog.Count("exit Volume"));
    EXPECT_NEAR(5, glider.Velocity().x, 1e-4f);
}

TEST_F(PhysicsTrigger, AnOverlappingColliderThatLeavesGivesOneExitAtOnce) {
    enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DisableTrigger };
    for (Leave how :
         {Leave::DisableCollider, Leave::DeactivateObject, Leave::DestroyObject, Leave::DisableTrigger}) {
        SCOPED_TRACE(static_cast<int>(how));
        CallbackLog& volume = Volume();
        RigidBody& glider = Glider(0, 0);
        CallbackLog& gliderLog = *glider.GetObject().AddComponent<CallbackLog>();
        Step(3);
        ASSERT_EQ(3, volume.Count("stay Glider"));

        switch (how) {
            case Leave::DisableCollider:
                glider.GetComponent<SphereCollider>()->SetEnabled(false);
                break;
            case Leave::DeactivateObject:
                glider.GetObject().SetActive(false);
                break;
            case Leave::DestroyObject:
                world.Destroy(glider.GetObject());
                break;
            case Leave::DisableTrigger:
                volume.GetComponent<BoxCollider>()->SetEnabled(false);
                break;
        }
        if (how == Leave::DestroyObject) Step();  // destroys land at the end of the frame
        EXPECT_EQ(1, volume.Count("exit Glider"));
        if (how == Leave::DisableCollider) {
            EXPECT_EQ(1, gliderLog.Count("exit Volume"));  // still live
        }
        const int stays = volume.Count("stay Glider");
        Step(5);
        EXPECT_EQ(1, volume.Count("exit Glider"));
        EXPECT_EQ(stays, volume.Count("stay Glider"));

        if (how == Leave::DisableCollider || how == Leave::DisableTrigger) {
            // Coming back counts as a new entry.
            glider.GetComponent<SphereCollider>()->SetEnabled(true);
            volume.GetComponent<BoxCollider>()->SetEnabled(true);
            Step(2);
            EXPECT_EQ(2, volume.Count("enter Glider"));
        }
        world.Destroy(volume.GetObject());
        if (how != Leave::DestroyObject) world.Destroy(glider.GetObject());
        Step();
    }
}

TEST_F(PhysicsTrigger, KinematicBodiesAndChildCollidersReportToTheBodysObject) {
    CallbackLog& volume = Volume();
    // The body is on the parent; its collider sits on a child object.
    Object& figure = Make("Figure", {-3, 0, 0});
    Object& part = Make("Part", {-3, 0, 0}, &figure);
    part.AddComponent<SphereCollider>()->radius = 0.25f;
    RigidBody& body = *figure.AddComponent<RigidBody>();
    body.isKinematic = true;
    CallbackLog& figureLog = *figure.AddComponent<CallbackLog>();
    CallbackLog& partLog = *part.AddComponent<CallbackLog>();
    for (int i = 0; i < 30; ++i) {
        figure.GetTransform().SetPosition({-3 + 0.1f * i, 0, 0});
        Step();
    }
    // Parked inside: the stays go on.
    const int stays = volume.Count("stay Part");
    Step(10);
    EXPECT_EQ(stays + 10, volume.Count("stay Part"));
    EXPECT_EQ(1, volume.Count("enter Part"));
    EXPECT_EQ(1, figureLog.Count("enter Volume"));
    EXPECT_EQ(1, partLog.Count("enter Volume"));
    EXPECT_EQ(figureLog.Count("stay Volume"), partLog.Count("stay Volume"));
}

TEST_F(PhysicsTrigger, TwoStaticCollidersNeverPair) {
    CallbackLog& volume = Volume();
    Object& post = Make("Post", {0, 0, 0});
    post.AddComponent<BoxCollider>();
    Step(5);
    EXPECT_TRUE(volume.entries.empty());
}

}  // namespace
}  // namespace ss::test
