#include "platform/render/scene/interpolated_poses.h"

#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "support/test_world.h"

namespace ss {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A falling ball turned a quarter about z, with a marker 1 m along its own x and a plain
// object beside it that nothing simulates.
class RenderInterpolatedPoses : public ::testing::Test {
 protected:
    void SetUp() override {
        ball_ = &t_.world.CreateObject("Ball");
        ball_->GetTransform().SetPosition({0, 10, 0});
        ball_->GetTransform().SetRotation(Quat::Euler(0, 0, 90));
        ball_->AddComponent<SphereCollider>();
        body_ = ball_->AddComponent<RigidBody>();
        marker_ = &t_.world.CreateObject("Marker", ball_);
        marker_->GetTransform().SetLocalPosition({1, 0, 0});
        marker_->GetTransform().SetLocalScale({2, 2, 2});
        still_ = &t_.world.CreateObject("Still");
        still_->GetTransform().SetPosition({3, 1, 0});
        t_.world.GetSystem<PhysicsWorld>();
        for (int i = 0; i < 10; ++i) t_.world.Frame(Time::FixedDeltaTime());
    }
    test::TestWorld t_;
    Object* ball_ = nullptr;
    Object* marker_ = nullptr;
    Object* still_ = nullptr;
    RigidBody* body_ = nullptr;
};

TEST_F(RenderInterpolatedPoses, BodiesDrawBetweenTheirLastTwoStepsAndTheirChildrenFollow) {
    InterpolatedPoses poses;
    for (float alpha : {0.0f, 0.5f, 1.0f}) {
        poses.Begin(alpha);
        const BodyPose expected = body_->InterpolatedPose(alpha);
        ExpectNear(poses.Of(*ball_).position, expected.position);
        // The marker rides on the drawn ball, not on the ball's last simulated transform.
        const InterpolatedPoses::Pose& marker = poses.Of(*marker_);
        ExpectNear(marker.position, expected.position + expected.rotation * Vec3{1, 0, 0});
        ExpectNear(marker.scale, {2, 2, 2});
        ExpectNear(marker.matrix.TransformPoint({0.5f, 0, 0}),
                   expected.position + expected.rotation * Vec3{2, 0, 0});
        ExpectNear(poses.Of(*still_).position, {3, 1, 0});
    }
    // Falling, the pose before the last step is higher than the one after it.
    poses.Begin(0.0f);
    const float before = poses.Of(*ball_).position.y;
    poses.Begin(1.0f);
    EXPECT_GT(before, poses.Of(*ball_).position.y);
    ExpectNear(poses.Of(*ball_).position, ball_->GetTransform().Position());
}

TEST_F(RenderInterpolatedPoses, ABodySwitchedOffIsDrawnWhereItsTransformIs) {
    body_->SetEnabled(false);
    ball_->GetTransform().SetPosition({5, 5, 5});
    InterpolatedPoses poses;
    poses.Begin(0.0f);
    ExpectNear(poses.Of(*ball_).position, {5, 5, 5});
    ExpectNear(poses.Of(*marker_).position, marker_->GetTransform().Position());
}

}  // namespace
}  // namespace ss
