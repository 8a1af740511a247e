// Pose targets and collectibles under real physics: the photo stop of a pose target and what a
// collectible counts for in each kind of level.
#include <gtest/gtest.h>

#include <string>

#include "game/field/point.h"
#include "game/figure/checkScore.h"
#include "platform/core/time.h"
#include "platform/math/quat.h"
#include "platform/physics/collider.h"
#include "platform/render/scene/mesh_renderer.h"
#include "support/level_scene.h"

namespace ss::test {
namespace {

// One pose target at (0, 5, 0): its anchor (the first child of the target) sits 0.3 above it,
// turned 90 degrees about z. "Arm" is another body part of the player, parked far away.
LevelSceneParts PoseTargetLevel() {
    LevelSceneParts p;
    p.system = R"({"motion": true, "motionCount": 1, "motionGO": ["Levels/Level0/Target"]})";
    p.levelChildren = R"(, {"name": "Target", "position": [0, 5, 0], "children": [
        {"name": "Anchor", "position": [0, 0.3, 0], "rotation": [0, 0, 90]},
        {"name": "Volume", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]},
                                          {"type": "checkScore"}]}]})";
    p.objects = R"(, {"name": "Arm", "layer": 8, "position": [0, 20, 0], "components": [
        {"type": "RigidBody", "isKinematic": true, "useGravity": false}, {"type": "SphereCollider", "radius": 0.1}]})";
    p.controllerEnabled = true;
    return p;
}

class PoseTargetTest : public LevelScene {
 protected:
    void SetUp() override {
        Load(PoseTargetLevel());
        target = t.world.Find("Levels/Level0/Target/Volume")->GetComponent<checkScore>();
        Start();
        t.RunFor(0.2);
        // The hips hang still in the air: dynamic, no gravity, so locking and releasing show.
        hips->isKinematic = false;
        hips->useGravity = false;
        rc->m_Status = Status::turn;
    }
    bool Locked() { return Time::TimeScale() == 0 && !rc->Enabled() && hips->isKinematic; }

    checkScore* target = nullptr;
};

TEST_F(PoseTargetTest, PhotoStopFreezesThenReleasesThenCounts) {
    SetHipsY(5.0f);
    t.RunFrames(1);
    ASSERT_FALSE(target->once);
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(On("Canvas/PhotoFrame"));
    EXPECT_FALSE(On("Canvas/PhotoFrame/Photo"));  // taken 0.1 s of real time later

    t.RunFor(0.12);
    EXPECT_TRUE(On("Canvas/PhotoFrame/Photo"));
    EXPECT_TRUE(On("Canvas/ScreenFlash"));
    EXPECT_TRUE(Locked());

    t.RunFor(0.2);  // 0.32 s: the figure is let go while the game still stands
    EXPECT_TRUE(rc->Enabled());
    EXPECT_FALSE(hips->isKinematic);
    EXPECT_EQ(Status::fall, rc->m_Status);
    EXPECT_EQ(0.0f, Time::TimeScale());

    t.RunFor(5.0);  // 5.32 s
    EXPECT_TRUE(On("Canvas/PhotoFrame"));
    EXPECT_EQ(0.0f, Time::TimeScale());
    t.RunFor(0.12);  // 5.44 s: 0.1 + 5.3
    EXPECT_FALSE(On("Canvas/PhotoFrame"));
    EXPECT_EQ(1.0f, Time::TimeScale());

    // Counted 3 s of game time after play resumed.
    t.RunFor(2.9);
    EXPECT_EQ(0, level->m_system.motionCountRt);
    t.RunFor(0.2);
    EXPECT_EQ(1, level->m_system.motionCountRt);
}

TEST_F(PoseTargetTest, HipsAreDrawnToTheAnchorOnceTimeRuns) {
    SetHipsY(5.0f);
    t.RunFrames(1);
    t.RunFor(5.5);
    ASSERT_EQ(1.0f, Time::TimeScale());
    t.RunFor(1.5);
    const Transform& anchor = t.world.Find("Levels/Level0/Target/Anchor")->GetTransform();
    EXPECT_LT(Distance(anchor.Position(), hips->Position()), 0.05f);
    EXPECT_LT(Angle(anchor.Rotation(), hips->Rotation()), 5.0f);
}

TEST_F(PoseTargetTest, HipsThatLeaveTheVolumeAreLetGo) {
    SetHipsY(5.0f);
    t.RunFrames(1);
    t.RunFor(5.5);
    ASSERT_EQ(1.0f, Time::TimeScale());
    SetHipsY(3.0f);  // out of the volume, hanging still
    t.RunFor(1.0);
    EXPECT_NEAR(3.0f, hips->Position().y, 0.05f);
}

TEST_F(PoseTargetTest, WorksOnce) {
    SetHipsY(5.0f);
    t.RunFrames(1);
    t.RunFor(5.6);  // play has resumed; the count is still to come
    ASSERT_EQ(1.0f, Time::TimeScale());
    for (int visit = 0; visit < 2; ++visit) {  // before and after the count
        SetHipsY(3.0f);
        t.RunFor(0.5);
        SetHipsY(5.0f);
        t.RunFrames(2);
        EXPECT_EQ(1.0f, Time::TimeScale());
        EXPECT_FALSE(hips->isKinematic);
        t.RunFor(2.5);
    }
    EXPECT_EQ(1, level->m_system.motionCountRt);
}

TEST_F(PoseTargetTest, AnotherBodyDoesNothing) {
    t.world.Find("Arm")->GetComponent<RigidBody>()->SetPosition(Vec3{0, 5, 0});
    t.RunFor(1.0);
    EXPECT_TRUE(target->once);
    EXPECT_FALSE(target->stayed);
    EXPECT_EQ(1.0f, Time::TimeScale());
    EXPECT_FALSE(On("Canvas/PhotoFrame"));
    SetHipsY(5.0f);  // the volume does work: the hips set it off
    t.RunFrames(1);
    EXPECT_FALSE(target->once);
}

TEST(CollectibleTest, CountsByLevelKindAndLayer) {
    const struct {
        bool collect, boss;
        int layer;
        int collected, mine, enemy;
    } cases[] = {
        {true, false, 0, 1, 0, 0},   // any collider takes a collectible
        {true, false, 11, 1, 0, 0},  // the opponent too
        {true, true, 8, 1, 1, 0},    // collect and boss: counts for both
        {false, true, 8, 0, 1, 0},  {false, true, 11, 0, 0, 1},
        {false, true, 0, 0, 0, 0},  // taken, but nobody scores
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "collect " << c.collect << " boss " << c.boss << " layer " << c.layer);
        LevelHarness s;
        LevelSceneParts p;
        p.system = std::string(R"({"collect": )") + (c.collect ? "true" : "false") +
                   R"(, "collectCount": 2, "boss": )" + (c.boss ? "true" : "false") +
                   R"(, "bossTime": 100, "collectGO": ["Levels/Level0/C0", "Levels/Level0/C1"]})";
        p.levelChildren = R"(, {"name": "C0", "position": [0, 6, 5], "components": [
                {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "point"}],
              "children": [{"name": "Mesh", "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]},
            {"name": "C1", "position": [0, 6, 8], "components": [
                {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "point"}]})";
        p.objects = R"(, {"name": "Toucher", "layer": )" + std::to_string(c.layer) +
                    R"(, "position": [0, 20, 5], "components": [
                {"type": "RigidBody", "isKinematic": true, "useGravity": false},
                {"type": "SphereCollider", "radius": 0.2}]})";
        s.Load(p);
        s.Start();
        s.t.RunFor(0.2);
        RigidBody* toucher = s.t.world.Find("Toucher")->GetComponent<RigidBody>();
        for (int pass = 0; pass < 2; ++pass) {  // a second touch of the same one counts nothing
            toucher->SetPosition(Vec3{0, 6, 5});
            s.t.RunFor(0.2);
            toucher->SetPosition(Vec3{0, 20, 5});
            s.t.RunFor(0.2);
        }
        const Level::M_System& m = s.level->m_system;
        EXPECT_EQ(c.collected, m.collectCountRt);
        EXPECT_EQ(c.mine, m.bossCountRt);
        EXPECT_EQ(c.enemy, m.bossCountEnemy);
        Object* c0 = s.t.world.Find("Levels/Level0/C0");
        EXPECT_FALSE(c0->GetComponent<Collider>()->Enabled());
        EXPECT_FALSE(c0->Find("Mesh")->GetComponent<MeshRenderer>()->Enabled());
        EXPECT_EQ(c.boss, !c0->GetComponent<point>()->once);
        // The next one comes up once the first was counted for anybody.
        EXPECT_EQ(c.collected + c.mine + c.enemy > 0, s.On("Levels/Level0/C1"));
    }
}

}  // namespace
}  // namespace ss::test
