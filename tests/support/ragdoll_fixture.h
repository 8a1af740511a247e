#pragma once
// The small test figure of tests/fixtures/ragdoll/prefabs: hips with a spine, two legs, two arms
// and a head on configurable joints, a pose template for every named status, and a trampoline
// box whose top lies at y = -0.5 (the figure's hips rest at about height 0).
//
// The hips are turned so their own z (the flip axis) is world x, so a hips rotation of
// Euler(0, 90, a) is an upright figure turned by a about the flip axis; its plane angle is
// 180 - a and its world Euler z is a.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/figure/RagdollController.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/quat.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "support/test_world.h"

namespace ss::test {

inline std::string ReadRagdollFixture(const std::string& name) {
    std::ifstream in(std::string(SS_SOURCE_DIR "/tests/fixtures/ragdoll/prefabs/") + name + ".json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scene document with the fixture's prefabs ("Ragdoll", "Trampoline") inline; `objects` is
// the body of the objects list, e.g. {"prefab": "Ragdoll"}, {"prefab": "Trampoline"}.
inline std::string RagdollScene(const std::string& objects, const std::string& executionOrder = "") {
    std::string doc = "{";
    if (!executionOrder.empty()) doc += R"("executionOrder": [)" + executionOrder + "],";
    doc += R"("prefabs": {"Ragdoll": )" + ReadRagdollFixture("Ragdoll") + R"(, "Trampoline": )" +
           ReadRagdollFixture("Trampoline") + R"(}, "objects": [)" + objects + "]}";
    return doc;
}

// The hips orientation of the figure turned by `degrees` about its flip axis.
inline Quat Turned(float degrees) { return Quat::Euler(0, 90, degrees); }

// The joint order of the fixture figure; index 5 (the head) stays stiff when it relaxes.
inline const char* const kFigureJoints[] = {"Spine", "LegL", "LegR", "ArmL", "ArmR", "Head"};

// A scene with the flow controller, the figure ("Figure") and the trampoline, plus `extra`
// objects, on a saved level. Sounds come from the game's content.
class FigureTest : public ::testing::Test {
 protected:
    FigureTest() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~FigureTest() override { Log::SetLevel(LogLevel::Info); }

    static std::string Objects(const std::string& extra) {
        std::string objects = R"({"name": "Flow", "components": [{"type": "GameManager"}]},
                                 {"prefab": "Ragdoll"}, {"prefab": "Trampoline"})";
        return extra.empty() ? objects : objects + "," + extra;
    }
    void Load(const std::string& extra = "", int level = 2, const std::string& executionOrder = "") {
        Prefs::SetInt("level", level);
        t.world.LoadSceneJson(RagdollScene(Objects(extra), executionOrder));
        rc = t.world.Find("Figure")->GetComponent<RagdollController>();
        hips = rc->m_Hips;
        t.world.Frame(0.02);  // the controller starts: tempForce and the hips' drag are set
    }
    std::vector<RigidBody*> Bodies() { return t.world.Find("Figure")->GetComponentsInChildren<RigidBody>(); }
    // The whole figure's linear momentum: joints move it between parts, only outside forces change it.
    Vec3 Momentum() {
        Vec3 p;
        for (RigidBody* b : Bodies()) p += b->Velocity() * b->mass;
        return p;
    }
    float Mass() {
        float m = 0;
        for (RigidBody* b : Bodies()) m += b->mass;
        return m;
    }
    // Every part moving together at v, none turning.
    void SetFigureVelocity(Vec3 v) {
        for (RigidBody* b : Bodies()) {
            b->SetVelocity(v);
            b->SetAngularVelocity(Vec3::Zero());
        }
    }
    ConfigurableJoint* Joint(int i) {
        return t.world.Find(std::string("Figure/Hips/") + kFigureJoints[i])
            ->GetComponent<ConfigurableJoint>();
    }
    // The whole figure turning as one about the hips at w rad/s around world x (the flip axis).
    void SpinFigure(float w) {
        const Vec3 spin{w, 0, 0}, centre = hips->GetTransform().Position();
        for (RigidBody* b : Bodies()) {
            b->SetAngularVelocity(spin);
            b->SetVelocity(Cross(spin, b->GetTransform().Position() - centre));
        }
    }
    // Puts the hips at height h moving vertically at vy, turned by `turn` about the flip axis,
    // and runs exactly one physics step (one frame of the step's length).
    void StepFrom(float h, float vy, float turn = 0) {
        hips->SetPosition({0, h, 0});
        hips->SetRotation(Turned(turn));
        SetFigureVelocity({0, vy, 0});
        const uint64_t steps = Time::PhysicsStepCount();
        t.world.Frame(0.02);
        ASSERT_EQ(steps + 1, Time::PhysicsStepCount());
    }

    TestWorld t;
    RagdollController* rc = nullptr;
    RigidBody* hips = nullptr;
};

}  // namespace ss::test
