// The play-field pieces around the trampoline: the bounce sound's lockout, deadly ground and
// balls, bonus bursts, the net's membrane points, barriers and the spinning decoration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/field/Barrier.h"
#include "game/field/JointTemporer.h"
#include "game/field/SimpleRotator.h"
#include "game/field/Tranbolin.h"
#include "platform/audio/audio_system.h"
#include "platform/core/time.h"
#include "platform/prefs/prefs.h"
#include "platform/render/scene/particle_emitter.h"
#include "support/level_scene.h"

namespace ss::test {
namespace {

// The text is spliced into a JSON list behind other objects, so each caller starts it with a
// comma.
LevelSceneParts WithObjects(const std::string& objects) {
    LevelSceneParts p;
    p.objects = objects;
    return p;
}

// A weightless kinematic ball a test moves about, on the given layer.
std::string Presser(const std::string& name, int layer, const char* at) {
    // The position is passed as JSON array text and inserted as it stands. The leading comma lets
    // the result be appended to other objects.
    return R"(, {"name": ")" + name + R"(", "layer": )" + std::to_string(layer) + R"(, "position": )" + at +
           R"(, "components": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
              {"type": "SphereCollider", "radius": 0.2}]})";
}

// A ball that falls onto whatever lies below it.
std::string Faller(const std::string& name, int layer, const char* at) {
    // Unlike the presser, this body is dynamic. Dropped from y 1.5 onto a box whose top is at 0.5,
    // its underside starts at 1.3 and falls 0.8 before it touches.
    return R"(, {"name": ")" + name + R"(", "layer": )" + std::to_string(layer) + R"(, "position": )" + at +
           R"(, "components": [{"type": "RigidBody", "mass": 1}, {"type": "SphereCollider", "radius": 0.2}]})";
}

// ---- the bounce sound ----

class TrampolineSoundTest : public LevelScene {
 protected:
    void SetUp() override {
        Load(WithObjects(R"(, {"name": "Trampoline", "components": [
            {"type": "Tranbolin", "trambolinSounds": ["bounce", "bounce_soft"]}, {"type": "AudioSource"}]})"));
        trampoline = t.world.Find("Trampoline")->GetComponent<Tranbolin>();
        // Forgets anything played while loading, so the counts below start from zero.
        t.world.GetSystem<AudioSystem>().ClearPlayed();
    }
    // Calls the handler directly with an empty contact, so the test sets the moment of each touch
    // and no physics is involved.
    void Touch() { trampoline->OnContactBegin(Contact{}); }
    std::vector<std::string> Played() {
        std::vector<std::string> clips;
        for (const PlayRecord& r : t.world.GetSystem<AudioSystem>().Played()) {
            // A sound from any other object fails the test here. It has to be an EXPECT, since the
            // ASSERT macros cannot be used in a function that returns a value.
            EXPECT_EQ("Trampoline", r.path);
            clips.push_back(r.clip);
        }
        return clips;
    }

    Tranbolin* trampoline = nullptr;
};

// Times from the first contact: touches at 0, 0.1 and 0.6 s, checks at 0.15, 0.25 and 0.85 s. Had
// the touch at 0.1 counted, its sound would come at 0.3 and the last check would find three.
TEST_F(TrampolineSoundTest, OneSoundPerHalfSecondTwoTenthsAfterTheContact) {
    Touch();
    t.RunFor(0.1);
    Touch();  // locked out
    t.RunFor(0.05);
    EXPECT_TRUE(Played().empty());  // not before 0.2 s
    t.RunFor(0.1);
    ASSERT_EQ(1u, Played().size());
    const std::string first = Played()[0];
    // Either clip of the list may be picked, so the test accepts both.
    EXPECT_TRUE(first == "bounce" || first == "bounce_soft") << first;
    t.RunFor(0.35);  // 0.6 s after the first contact
    Touch();
    t.RunFor(0.25);
    EXPECT_EQ(2u, Played().size());
}

TEST_F(TrampolineSoundTest, LockoutCountsRealTime) {
    // At this scale 0.25 s of real time is only 0.0025 s of game time, so a sound delay measured
    // in game time would still be waiting at the first check.
    Time::SetTimeScale(0.01f);
    Touch();
    t.RunFor(0.25);
    EXPECT_EQ(1u, Played().size());
    t.RunFor(0.3);
    // True means ready for the next contact. It is read 0.55 s after the touch, just past the half
    // second.
    EXPECT_TRUE(trampoline->once);
}

TEST_F(TrampolineSoundTest, ADeadFigureSilencesTheSoundButNotTheLockout) {
    rc->dead = true;
    Touch();
    t.RunFor(0.3);
    EXPECT_TRUE(Played().empty());
    EXPECT_FALSE(trampoline->once);
    rc->dead = false;
    t.RunFor(0.1);  // 0.4 s
    Touch();        // still locked out by the silent one
    // Now 0.7 s after the first touch. A sound from the touch at 0.4 would have come at 0.6, and a
    // lockout of its own would last until 0.9, so silence and an open lockout together show that
    // it was ignored.
    t.RunFor(0.3);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(trampoline->once);
    Touch();
    t.RunFor(0.25);
    EXPECT_EQ(1u, Played().size());
}

// ---- deadly surfaces and bonus bursts ----

struct LogLines {
    // The sink holds a pointer to this object, so the object must stay where it is while
    // installed, and the destructor must remove the sink before the lines go away.
    LogLines() {
        Log::SetLevel(LogLevel::Info);
        Log::SetSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { Log::SetSink(nullptr); }
    // Counts whole lines equal to the text; a line that merely contains it is not counted.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    std::vector<std::string> lines;
};

// Each death is read from its "Die" log line. Two balls on layer 8 must give two lines, although
// the first contact already loses the level.
TEST(DeadlySurfaceTest, OnlyPlayerBodiesDieAndEveryContactCounts) {
    const struct {
        const char* type;
        int layer;
        int deaths;  // two balls fall on it
    } cases[] = {
        {"Ground", 8, 2}, {"Ground", 11, 0}, {"Ground", 0, 0}, {"Dieball", 8, 2}, {"Dieball", 11, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " layer " << c.layer);
        LevelHarness s;
        Prefs::SetInt("level", 1);  // the tutorial level cannot be lost
        // The box spans z 18 to 22, so balls at 19 and 21 both land on it, too far apart to touch
        // each other.
        s.Load(WithObjects(std::string(R"(, {"name": "Deadly", "position": [0, 0, 20], "components": [
                {"type": "BoxCollider", "size": [4, 1, 4]}, {"type": ")") +
                           c.type + R"("}]})" + Faller("A", c.layer, "[0, 1.5, 19]") +
                           Faller("B", c.layer, "[0, 1.5, 21]")));
        LogLines log;
        s.t.RunFor(1.5);
        EXPECT_EQ(c.deaths, log.Count("Die"));
        EXPECT_EQ(c.deaths > 0, s.On("Canvas/Lost"));
    }
}

TEST(BonusBurstTest, EveryPlayerTouchBurstsAFreshCopyAtTheTemplate) {
    const struct {
        int layer;
        bool burst;
    } cases[] = {{8, true}, {11, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        LevelHarness s;
        s.Load(WithObjects(
            std::string(R"(, {"name": "Gold", "active": false, "position": [1, 2, 3], "components": [
                {"type": "ParticleEmitter", "looping": false, "burst": 10, "rate": 0}]},
            {"name": "Bonus", "position": [0, 0, 20], "components": [
                {"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "BonusCollision", "particleGold": "Gold"}]})") +
            Faller("A", c.layer, "[0, 1.5, 19]") + Faller("B", c.layer, "[0, 1.5, 21]")));
        s.t.RunFor(1.5);
        // The inactive template is not among the results, which is why the list can be empty when
        // no burst was made.
        const std::vector<ParticleEmitter*> bursts = s.t.world.FindComponents<ParticleEmitter>();
        if (c.burst) {
            EXPECT_GE(bursts.size(), 2u);  // one per touch, at least one per ball
        } else {
            EXPECT_TRUE(bursts.empty());
        }
        // The touches happen around z 19 and 21, so this position can only come from the template.
        for (ParticleEmitter* b : bursts) EXPECT_EQ((Vec3{1, 2, 3}), b->GetTransform().Position());
        EXPECT_FALSE(s.On("Gold"));  // the template itself stays put away
    }
}

// ---- the membrane ----

struct Net : LevelHarness {
    // The foot waits at y 5, far outside the 0.7 at which its radius of 0.2 meets the trigger's
    // 0.5. Layer 8 or 11 makes it a figure's body, 0 does not.
    void LoadNet(int presserLayer) {
        Load(WithObjects(R"(, {"name": "Net", "position": [0, 0, 30], "components": [
                {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "JointTemporer"}]})" +
                         Presser("Foot", presserLayer, "[0, 5, 30]")));
        net = t.world.Find("Net")->GetComponent<JointTemporer>();
        foot = t.world.Find("Foot")->GetComponent<RigidBody>();
        t.RunFrames(2);
    }
    Vec3 NetAt() { return net->GetTransform().Position(); }

    JointTemporer* net = nullptr;
    RigidBody* foot = nullptr;
};

TEST(Membrane, AFigureBodyPressesThePointAndItSpringsBack) {
    for (int layer : {8, 11}) {
        SCOPED_TRACE(layer);
        Net s;
        s.LoadNet(layer);
        // About 0.24 from the net's centre, well inside the trigger.
        s.foot->SetPosition(Vec3{0.1f, -0.2f, 30.1f});
        s.t.RunFor(1.0);
        EXPECT_TRUE(s.net->entered);
        // The point follows the foot sideways and settles 0.1 below its centre: -0.2 becomes -0.3.
        EXPECT_LT(Distance(s.NetAt(), Vec3{0.1f, -0.3f, 30.1f}), 0.01f);
        s.foot->SetPosition(Vec3{0, 5, 30});
        s.t.RunFor(3.0);
        EXPECT_FALSE(s.net->entered);
        EXPECT_LT(Distance(s.NetAt(), Vec3{0, 0, 30}), 0.01f);
    }
}

TEST(Membrane, UnderADeadFigureOnlyTheHeightIsFollowed) {
    Net s;
    s.LoadNet(8);
    s.rc->dead = true;
    s.foot->SetPosition(Vec3{0.2f, -0.2f, 30.2f});
    s.t.RunFor(1.0);
    // The foot is 0.2 off in x and z, yet the point stays at its resting 0 and 30 there. The
    // tolerance of 0.01 would expose any sideways following.
    EXPECT_LT(Distance(s.NetAt(), Vec3{0, -0.3f, 30}), 0.01f);
}

TEST(Membrane, OtherBodiesDoNotPress) {
    Net s;
    s.LoadNet(0);
    s.foot->SetPosition(Vec3{0, -0.2f, 30});
    s.t.RunFor(1.0);
    EXPECT_FALSE(s.net->entered);
    // Compared exactly, because an unpressed point must not drift at all.
    EXPECT_EQ((Vec3{0, 0, 30}), s.NetAt());
}

// ---- barriers and decoration ----

TEST_F(LevelScene, ABarrierRevealsItsPropOnceMovedAndKeepsItShown) {
    Load(WithObjects(R"(, {"name": "Prop", "active": false},
        {"name": "Barrier", "position": [0, 1, 40], "components": [{"type": "Barrier", "barrierProp": "Prop"}]})"));
    t.RunFor(0.5);
    EXPECT_FALSE(On("Prop"));
    Transform& barrier = t.world.Find("Barrier")->GetTransform();
    barrier.SetPosition(Vec3{0, 1.2f, 40});
    t.RunFrames(1);
    EXPECT_TRUE(On("Prop"));
    // Back at its starting place the barrier looks unmoved again, so a prop shown only while the
    // barrier is displaced would vanish here.
    barrier.SetPosition(Vec3{0, 1, 40});
    t.RunFrames(3);
    EXPECT_TRUE(On("Prop"));
}

TEST_F(LevelScene, ADecorationSpinsAboutWorldUpInGameTime) {
    // Tipped by 90° about x, the fan's own up axis no longer matches the world's, so spinning
    // about the wrong one would give a different rotation.
    Load(WithObjects(R"(, {"name": "Fan", "rotation": [90, 0, 0],
        "components": [{"type": "SimpleRotator", "speed": 45}]})"));
    Transform& fan = t.world.Find("Fan")->GetTransform();
    const Quat start = fan.Rotation();
    t.RunFrames(60);  // one second
    // Multiplying on the left turns about the world's axes. 45° per second over 60 frames makes
    // 45°.
    const Quat expected = Quat::Euler(Vec3{0, 45, 0}) * start;
    EXPECT_LT(Angle(expected, fan.Rotation()), 0.5f);
    Time::SetTimeScale(0);
    const Quat held = fan.Rotation();
    t.RunFrames(30);
    EXPECT_LT(Angle(held, fan.Rotation()), 1e-3f);
}

}  // namespace
}  // namespace ss::test
