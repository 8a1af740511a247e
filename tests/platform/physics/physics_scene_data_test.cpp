/*
 * Loads scenes from JSON text and checks three things: that components, references and settings
 * come out as written, that a figure described only in data then simulates with its joints
 * holding, and that a bad value stops the load with an error naming the source, the object's path
 * and the field. The failing cases share one scene template and differ only in the components put
 * on the arm.
 */
#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.h"
#include "platform/core/scene_data_error.h"
#include "platform/physics/physics_settings.h"

namespace ss::test {
namespace {

using PhysicsSceneData = PhysicsFixture;

// A hips body with two jointed parts over a floor, and the scene's physics settings.
const char* kFigure = R"({"objects": [
  {"name": "Settings", "components": [{"type": "PhysicsSettings", "gravity": [0, -5, 0],
     "fixedTimestep": 0.01, "ignoredLayerPairs": [{"a": 8, "b": 11}]}]},
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20],
     "material": {"friction": 0.9, "bounciness": 0.2, "bounceCombine": "Maximum"}}]},
  {"name": "Figure", "layer": 8, "position": [0, 2, 0], "children": [
    {"name": "Hips", "layer": 8, "components": [
      {"type": "CapsuleCollider", "radius": 0.15, "height": 0.5, "direction": "X"},
      {"type": "RigidBody", "mass": 3, "drag": 0.1, "angularDrag": 0.5, "maxAngularVelocity": 12,
       "freezePositionX": true, "freezeRotationX": true, "freezeRotationY": true}],
     "children": [
      {"name": "Spine", "layer": 8, "position": [0, 0.4, 0], "components": [
        {"type": "BoxCollider", "size": [0.3, 0.4, 0.2], "center": [0, 0.1, 0]},
        {"type": "RigidBody", "mass": 2},
        {"type": "ConfigurableJoint", "connectedBody": "Figure/Hips", "anchor": [0, -0.2, 0],
         "angularXMotion": "Limited", "angularYMotion": "Locked", "angularZMotion": "Limited",
         "lowAngularXLimit": {"limit": -20}, "highAngularXLimit": {"limit": 30},
         "angularZLimit": {"limit": 30, "bounciness": 0, "contactDistance": 0},
         "angularYZLimitSpring": {"spring": 2, "damper": 0.3},
         "angularYZDrive": {"positionSpring": 300, "positionDamper": 10, "maximumForce": 200000},
         "targetRotation": [0, 0, 20]}]},
      {"name": "Leg", "layer": 8, "position": [0, -0.5, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.08, "height": 0.5},
        {"type": "RigidBody", "mass": 1},
        {"type": "ConfigurableJoint", "connectedBody": "Figure/Hips#RigidBody", "anchor": [0, 0.25, 0],
         "angularXMotion": "Free", "angularYMotion": "Free", "angularZMotion": "Free"}]}]}]}
]})";

TEST_F(PhysicsSceneData, AFigureIsDescribedEntirelyInData) {
    world.LoadSceneJson(kFigure);
    // No frame has run yet, so the settings component must have applied the timestep, gravity and
    // ignored layers during the load itself.
    EXPECT_FLOAT_EQ(0.01f, Time::FixedDeltaTime());
    EXPECT_FLOAT_EQ(-5, Physics().Gravity().y);
    EXPECT_FALSE(Physics().LayersCollide(8, 11));
    EXPECT_TRUE(Physics().LayersCollide(8, 9));

    RigidBody* hips = world.Find("Figure/Hips")->GetComponent<RigidBody>();
    ASSERT_NE(nullptr, hips);
    EXPECT_EQ(3, hips->mass);
    // The separate freeze booleans in the data end up in one set of flags. The comparison is
    // exact, so an axis the data leaves out must stay free.
    EXPECT_EQ(Freeze::PositionX | Freeze::RotationX | Freeze::RotationY, hips->GetFreeze());
    auto* spine = world.Find("Figure/Hips/Spine")->GetComponent<ConfigurableJoint>();
    auto* leg = world.Find("Figure/Hips/Leg")->GetComponent<ConfigurableJoint>();
    EXPECT_EQ(hips, spine->connectedBody);
    // The leg names its body as "Figure/Hips#RigidBody" and the spine as "Figure/Hips"; both forms
    // must find the same component.
    EXPECT_EQ(hips, leg->connectedBody);
    EXPECT_EQ(JointMotion::Limited, spine->angularXMotion);
    EXPECT_EQ(JointMotion::Locked, spine->angularYMotion);
    EXPECT_EQ(-20, spine->lowAngularXLimit.limit);
    EXPECT_EQ(200000, spine->angularYZDrive.maximumForce);
    EXPECT_EQ(2, spine->angularYZLimitSpring.spring);
    // The data gives the target as three angles in degrees, which the load turns into a
    // quaternion; comparing by angle allows for rounding.
    EXPECT_LT(Angle(Quat::Euler(0, 0, 20), spine->targetRotation), 1e-3f);
    auto* floor = world.Find("Floor")->GetComponent<BoxCollider>();
    EXPECT_EQ(PhysicsMaterial::Combine::Maximum, floor->material.bounceCombine);
    EXPECT_EQ(CapsuleCollider::Direction::X,
              world.Find("Figure/Hips")->GetComponent<CapsuleCollider>()->direction);

    // It simulates: the figure falls onto the floor and rests on it, joints holding.
    for (int i = 0; i < 300; ++i) world.Frame(0.01);
    EXPECT_TRUE(spine->IsConnected());
    EXPECT_TRUE(leg->IsConnected());
    EXPECT_GT(hips->Position().y, 0.05f);
    // The hips start at 2 m, so this bound shows that the figure fell, and the one before it that
    // the floor stopped it.
    EXPECT_LT(hips->Position().y, 1.0f);
    EXPECT_NEAR(0, hips->Position().x, 1e-5f);  // frozen
    // The joint's two ends must still meet. The spine starts 0.4 m above the hips with its anchor
    // at -0.2, which is the point 0.2 m up in the hips' own space.
    EXPECT_LT(Distance(world.Find("Figure/Hips/Spine")->GetTransform().TransformPoint({0, -0.2f, 0}),
                       hips->GetTransform().TransformPoint({0, 0.2f, 0})),
              0.02f);
}

TEST_F(PhysicsSceneData, BadPhysicsDataStopsTheLoadNamingObjectAndField) {
    // 1e39 is a well-formed JSON number but lies beyond the largest float, about 3.4e38, so it has
    // to be rejected by range and not by syntax. The field names start at the component type and
    // go down into nested values, as in BoxCollider.material.bounciness.
    const struct {
        const char* components;
        const char* field;
    } cases[] = {
        {R"({"type": "RigidBody"}, {"type": "ConfigurableJoint"})", "ConfigurableJoint.connectedBody"},
        {R"({"type": "RigidBody", "mass": 0})", "RigidBody.mass"},
        {R"({"type": "RigidBody", "mass": -2})", "RigidBody.mass"},
        {R"({"type": "RigidBody", "drag": 1e39})", "RigidBody.drag"},
        {R"({"type": "SphereCollider", "radius": -1})", "SphereCollider.radius"},
        {R"({"type": "BoxCollider", "material": {"bounciness": 2}})", "BoxCollider.material.bounciness"},
        {R"({"type": "PhysicsSettings", "fixedTimestep": 0})", "PhysicsSettings.fixedTimestep"},
        {R"({"type": "RigidBody"}, {"type": "ConfigurableJoint", "connectedBody": "Other", "anchor": [0, 1e39, 0]})",
         "ConfigurableJoint.anchor"},
    };
    // All rows load into the same World, so a load that fails must leave it able to take the next
    // scene.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.components);
        // The row's components go on a nested object, which makes the error give a full path,
        // Figure/Arm. "Other" supplies a real body, so the row that refers to it can fail only on
        // its anchor.
        const std::string scene =
            std::string(R"({"objects": [{"name": "Other", "components": [{"type": "RigidBody"}]},
            {"name": "Figure", "children": [{"name": "Arm", "components": [)") +
            c.components + "]}]}]}";
        // Caught by hand so that the message can be inspected; an exception of another type
        // escapes and fails the test.
        try {
            world.LoadSceneJson(scene, "figure.json");
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            const std::string message = e.what();
            EXPECT_NE(std::string::npos, message.find("figure.json")) << message;
            EXPECT_NE(std::string::npos, message.find("Figure/Arm")) << message;
            EXPECT_NE(std::string::npos, message.find(c.field)) << message;
        }
    }
    // A kinematic body needs no mass.
    EXPECT_NO_THROW(world.LoadSceneJson(
        R"({"objects": [{"name": "Post", "components": [{"type": "RigidBody", "isKinematic": true, "mass": 0}]}]})"));
}

}  // namespace
}  // namespace ss::test
