#include "platform/physics/configurable_joint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"
#include "platform/math/math_expect.h"

namespace ss::test {
namespace {

class PhysicsJoint : public PhysicsFixture {
 protected:
    // A kinematic post at the origin and a 1 m arm reaching along +x from it, hinged at the
    // post by a joint whose linear axes are pinned.
    struct Rig {
        RigidBody* post;
        RigidBody* arm;
        ConfigurableJoint* joint;
    };
    Rig Arm(float mass = 1) {
        Object& post = Make("Post", {0, 0, 0});
        post.AddComponent<SphereCollider>()->radius = 0.1f;
        RigidBody* postBody = post.AddComponent<RigidBody>();
        postBody->isKinematic = true;
        Object& arm = Make("Arm", {0.5f, 0, 0});
        CapsuleCollider* capsule = arm.AddComponent<CapsuleCollider>();
        capsule->radius = 0.1f;
        capsule->height = 0.8f;
        capsule->direction = CapsuleCollider::Direction::X;
        RigidBody* armBody = arm.AddComponent<RigidBody>();
        armBody->mass = mass;
        armBody->drag = 3;  // lets swings settle
        armBody->angularDrag = 3;
        ConfigurableJoint* joint = arm.AddComponent<ConfigurableJoint>();
        joint->connectedBody = postBody;
        joint->anchor = {-0.5f, 0, 0};
        return {postBody, armBody, joint};
    }
    // Angle of the arm about world z, degrees: 0 level, -90 hanging straight down.
    static float ArmAngle(const RigidBody& arm) {
        const Vec3 d = arm.Rotation() * Vec3::Right();
        return std::atan2(d.y, d.x) * kRad2Deg;
    }
    // Where the arm's end at the hinge is now.
    static Vec3 HingeEnd(const RigidBody& arm) { return arm.Position() + arm.Rotation() * Vec3{-0.5f, 0, 0}; }
    void Clear() {
        for (const char* name : {"Post", "Arm"})
            if (Object* o = world.Find(name)) world.Destroy(*o);
        Step();
    }
};

TEST_F(PhysicsJoint, DrivesTurnTheBodyToItsTargetRotation) {
    const struct {
        Quat target;
        Vec3 axis, secondary;
        Quat expectedWorld;  // the arm's rotation once there (the post is not turned)
    } cases[] = {
        {Quat::Euler(0, 0, 30), Vec3::Right(), Vec3::Up(), Quat::Euler(0, 0, 30)},
        {Quat::Euler(0, 40, 0), Vec3::Right(), Vec3::Up(), Quat::Euler(0, 40, 0)},
        {Quat::Euler(25, 0, 0), Vec3::Right(), Vec3::Up(), Quat::Euler(25, 0, 0)},
        {Quat::Euler(20, -15, 10), Vec3::Right(), Vec3::Up(), Quat::Euler(20, -15, 10)},
        // Joint x along world y, joint y along world z, so joint z is world x.
        {Quat::Euler(0, 0, 30), Vec3::Up(), Vec3::Forward(), Quat::AngleAxis(30, Vec3::Right())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.y << " " << c.target.z);
        Physics().SetGravity({0, 0, 0});
        Rig rig = Arm();
        rig.joint->axis = c.axis;
        rig.joint->secondaryAxis = c.secondary;
        rig.joint->angularXDrive = {400, 20, 1e6f};
        rig.joint->angularYZDrive = {400, 20, 1e6f};
        rig.joint->targetRotation = c.target;
        Step(100);
        ASSERT_TRUE(rig.joint->IsConnected());
        EXPECT_LT(Angle(c.expectedWorld, rig.arm->Rotation()), 1.0f);
        EXPECT_LT(Angle(c.target, rig.joint->CurrentRotation()), 1.0f);
        EXPECT_LT(Distance(HingeEnd(*rig.arm), Vec3{}), 0.01f);
        Clear();
    }
}

TEST_F(PhysicsJoint, AngularMotionsHoldTheArmAgainstGravity) {
    const struct {
        JointMotion motion;
        float limit;
        SoftJointLimitSpring limitSpring;
        float low, high;  // where the arm settles, degrees about z
    } cases[] = {
        {JointMotion::Locked, 0, {}, -1, 1},
        {JointMotion::Limited, 30, {}, -31.5f, -28.5f},
        {JointMotion::Limited, 60, {}, -61.5f, -58.5f},
        {JointMotion::Limited, 30, {50, 5}, -45, -32},  // a soft limit gives a little under the load
        {JointMotion::Free, 0, {}, -91, -89},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.motion) << " " << c.limit << " " << c.limitSpring.spring);
        Rig rig = Arm(2);
        rig.joint->angularXMotion = JointMotion::Locked;
        rig.joint->angularYMotion = JointMotion::Locked;
        rig.joint->angularZMotion = c.motion;
        rig.joint->angularZLimit.limit = c.limit;
        rig.joint->angularYZLimitSpring = c.limitSpring;
        Step(200);
        EXPECT_GT(ArmAngle(*rig.arm), c.low);
        EXPECT_LT(ArmAngle(*rig.arm), c.high);
        // The locked axes keep it in the plane and the anchors stay together.
        EXPECT_NEAR(0, (rig.arm->Rotation() * Vec3::Right()).z, 0.01f);
        EXPECT_LT(Distance(HingeEnd(*rig.arm), Vec3{}), 0.01f);
        Clear();
    }
}

TEST_F(PhysicsJoint, SettingsChangeWhileRunningWithoutRemakingTheJoint) {
    Rig rig = Arm(2);
    rig.joint->angularXMotion = JointMotion::Locked;
    rig.joint->angularYMotion = JointMotion::Locked;
    rig.joint->angularZMotion = JointMotion::Locked;
    Step(50);
    EXPECT_NEAR(0, ArmAngle(*rig.arm), 1);
    rig.joint->angularZMotion = JointMotion::Limited;
    rig.joint->angularZLimit.limit = 45;
    Step(150);
    EXPECT_NEAR(-45, ArmAngle(*rig.arm), 1.5f);
    // A drive pulls it back up to a target above the level, every frame a bit further.
    rig.joint->angularZMotion = JointMotion::Free;
    rig.joint->angularYZDrive = {2000, 50, 1e6f};
    for (int i = 0; i < 60; ++i) {
        rig.joint->targetRotation = Slerp(rig.joint->targetRotation, Quat::Euler(0, 0, 20), 0.1f);
        Step();
    }
    Step(100);
    EXPECT_NEAR(20, ArmAngle(*rig.arm), 2.0f);
    // The rest pose is still the one at creation: identity brings it level.
    rig.joint->targetRotation = Quat::Identity();
    Step(150);
    EXPECT_NEAR(0, ArmAngle(*rig.arm), 2.0f);
}

TEST_F(PhysicsJoint, MaximumForceCapsTheDrive) {
    // The arm's weight pulls with about 2 kg · 9.81 · 0.5 m ≈ 9.8 N·m about the hinge.
    for (float maximumForce : {1e6f, 3.0f}) {
        SCOPED_TRACE(maximumForce);
        Rig rig = Arm(2);
        rig.joint->angularXMotion = JointMotion::Locked;
        rig.joint->angularYMotion = JointMotion::Locked;
        rig.joint->angularYZDrive = {5000, 100, maximumForce};
        Step(150);
        if (maximumForce > 100) {
            EXPECT_NEAR(0, ArmAngle(*rig.arm), 2.0f);
        } else {
            EXPECT_LT(ArmAngle(*rig.arm), -60);
        }
        Clear();
    }
}

TEST_F(PhysicsJoint, AFigureHoldsItsPoseInFlightWithoutJitter) {
    // A torso with two limbs, thrown up spinning, drives holding a bent pose.
    Object& torso = Make("Torso", {0, 2, 0});
    torso.AddComponent<BoxCollider>()->size = {0.4f, 0.6f, 0.3f};
    RigidBody& torsoBody = *torso.AddComponent<RigidBody>();
    torsoBody.mass = 4;
    std::vector<ConfigurableJoint*> joints;
    for (float side : {-1.0f, 1.0f}) {
        Object& limb = Make(side < 0 ? "Left" : "Right", {side * 0.5f, 2, 0});
        CapsuleCollider* c = limb.AddComponent<CapsuleCollider>();
        c->radius = 0.08f;
        c->height = 0.6f;
        c->direction = CapsuleCollider::Direction::X;
        limb.AddComponent<RigidBody>()->mass = 1;
        ConfigurableJoint* j = limb.AddComponent<ConfigurableJoint>();
        j->connectedBody = &torsoBody;
        j->anchor = {-side * 0.3f, 0, 0};
        j->angularXMotion = JointMotion::Limited;
        j->lowAngularXLimit.limit = -30;
        j->highAngularXLimit.limit = 30;
        j->angularYMotion = JointMotion::Limited;
        j->angularYLimit.limit = 60;
        j->angularZMotion = JointMotion::Limited;
        j->angularZLimit.limit = 80;
        j->angularXDrive = {3000, 60, 1e6f};
        j->angularYZDrive = {3000, 60, 1e6f};
        j->targetRotation = Quat::Euler(0, 20, side * 45);
        joints.push_back(j);
    }
    // Thrown up as a whole, spinning.
    for (RigidBody* b : world.FindComponents<RigidBody>()) b->SetVelocity({0, 8, 1});
    torsoBody.SetAngularVelocity({0, 0, 6});
    Step(15);  // settle into the pose on the way up
    float worst = 0, lastError[2] = {-1, -1}, worstStep = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        for (int k = 0; k < 2; ++k) {
            const float error = Angle(joints[k]->targetRotation, joints[k]->CurrentRotation());
            worst = std::max(worst, error);
            if (lastError[k] >= 0) worstStep = std::max(worstStep, std::fabs(error - lastError[k]));
            lastError[k] = error;
        }
    }
    EXPECT_GT(torsoBody.Position().y, 2.5f);  // still in the air
    EXPECT_LT(worst, 3.0f);
    EXPECT_LT(worstStep, 0.5f);
}

TEST_F(PhysicsJoint, AJointWaitsForBothBodiesAndLetsGoOfADestroyedOne) {
    Rig rig = Arm();
    rig.post->GetObject().SetActive(false);
    Step();
    EXPECT_FALSE(rig.joint->IsConnected());
    rig.post->GetObject().SetActive(true);
    Step();
    EXPECT_TRUE(rig.joint->IsConnected());
    world.Destroy(rig.post->GetObject());
    Step();
    EXPECT_EQ(nullptr, rig.joint->connectedBody);
    EXPECT_FALSE(rig.joint->IsConnected());
    Step(10);  // the arm now just falls
    EXPECT_LT(rig.arm->Position().y, -0.05f);
}

}  // namespace
}  // namespace ss::test
