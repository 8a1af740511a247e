// The particle simulation runs in game time without a window, as headless runs and bots see it.
#include "platform/render/scene/particle_emitter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "support/test_world.h"

namespace ss {
namespace {

// A frame length that adds up exactly, so counts come out whole.
constexpr double kStep = 1.0 / 64.0;

class RenderParticles : public ::testing::Test {
 protected:
    // Splices fields into the component's JSON, so they must be bare members without braces and
    // without a trailing comma. The emitter sits at height 2, which the height checks have to
    // include. The returned reference belongs to the world in t_.
    ParticleEmitter& Emitter(const std::string& fields) {
        t_.world.LoadSceneJson(R"({"objects": [{"name": "Fx", "position": [0, 2, 0], "components": [
            {"type": "ParticleEmitter", )" +
                               fields + "}]}]}");
        return *t_.world.Find("Fx")->GetComponent<ParticleEmitter>();
    }
    test::TestWorld t_;
};

struct CountCase {
    const char* name;
    // JSON members handed to Emitter as they stand.
    const char* fields;
    double seconds;
    size_t alive;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class RenderParticleCounts : public RenderParticles, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RenderParticleCounts, LiveParticlesFollowRateBurstAndLifetime) {
    const CountCase& c = GetParam();
    ParticleEmitter& fx = Emitter(c.fields);
    // Half a second is exactly 32 steps of 1/64, so at 32 particles a second each step owes half a
    // particle and no rounding error creeps into the count.
    t_.RunFor(c.seconds, kStep);
    EXPECT_EQ(fx.Particles().size(), c.alive) << c.name;
}

// The 5 s lifetimes outlast the 1.2 s run, so those counts show how many bursts fired: with 0.5 s
// cycles, bursts at 0, 0.5 and 1.0 give 30, while a single cycle gives 10.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderParticleCounts,
    ::testing::Values(
        CountCase{"burst_alive", R"("rate": 0, "burst": 25, "lifetime": 1)", 0.5, 25},
        CountCase{"burst_gone_after_its_lifetime", R"("rate": 0, "burst": 25, "lifetime": 1)", 1.05, 0},
        // 32 a second for half a second, none older than their 2 s lifetime yet.
        CountCase{"rate", R"("rate": 32, "lifetime": 2)", 0.5, 16},
        // Only the last second's worth are alive.
        CountCase{"rate_with_short_lives", R"("rate": 32, "lifetime": 1)", 3.0, 32},
        CountCase{"capped", R"("rate": 0, "burst": 500, "maxParticles": 100)", 0.1, 100},
        // A looping emitter bursts again at each new cycle.
        CountCase{"burst_each_cycle", R"("rate": 0, "burst": 10, "duration": 0.5, "lifetime": 5)", 1.2, 30},
        CountCase{"one_cycle_only",
                  R"("rate": 0, "burst": 10, "duration": 0.5, "looping": false, "lifetime": 5)", 1.2, 10},
        CountCase{"not_playing_on_awake", R"("rate": 40, "burst": 10, "playOnAwake": false)", 1.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderParticles, ParticlesFlyUpTheConeFallWithGravityAndFadeOut) {
    ParticleEmitter& fx = Emitter(R"("rate": 0, "burst": 50, "spread": 10, "startSpeed": 4, "lifetime": 1,
        "gravity": [0, -10, 0], "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0])");
    t_.RunFor(0.2, 0.01);
    for (const auto& p : fx.Particles()) {
        // The start height of 2 plus that 0.6 is about 2.6; the bound of 2.4 leaves room for the
        // lean of the cone and for stepping error.
        EXPECT_GT(p.position.y, 2.4f);  // about 4 * 0.2 - 5 * 0.04 = 0.6 up
        // Gravity takes 10 * 0.2 = 2 off the starting speed of 4, so about 2 is left, just under
        // the bound of 2.1.
        EXPECT_LT(p.velocity.y, 4.0f - 1.9f);
        EXPECT_LT(std::abs(p.position.x), 0.2f);  // 10 degrees of spread barely leans
        const Color c = fx.ColorOf(p);
        // A fifth of the 1 s life has passed, so the colour is a fifth of the way from start to
        // end: red and alpha both run from 1 to 0 and stand at 0.8.
        EXPECT_NEAR(c.r, 0.8f, 0.02f);
        EXPECT_NEAR(c.a, 0.8f, 0.02f);
    }
}

TEST_F(RenderParticles, GameTimeDrivesThemSoTheyFreezeAtTimeScaleZero) {
    ParticleEmitter& fx = Emitter(R"("rate": 20, "lifetime": 0.5)");
    t_.RunFor(0.3, 0.01);
    const size_t alive = fx.Particles().size();
    // About six particles have been emitted by now, so there is a first one to read.
    const Vec3 first = fx.Particles().front().position;
    Time::SetTimeScale(0);
    // Two seconds are four lifetimes: if the particles still aged, the first one would be long
    // gone.
    t_.RunFor(2.0, 0.01);
    EXPECT_EQ(fx.Particles().size(), alive);
    EXPECT_EQ(fx.Particles().front().position, first);
    // The scale is set through a static call and not on this world, so it is put back for whatever
    // runs next. The checks above are EXPECTs, which carry on after a failure and so still reach
    // this line.
    Time::SetTimeScale(1);
}

TEST_F(RenderParticles, StopLetsTheLivingRunOutAndPlayStartsAgain) {
    ParticleEmitter& fx = Emitter(R"("rate": 50, "burst": 5, "lifetime": 0.5)");
    t_.RunFor(0.2, 0.01);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_FALSE(fx.Particles().empty());
    // Longer than the 0.5 s lifetime, so even a particle born just before Stop has run out.
    t_.RunFor(0.6, 0.01);
    EXPECT_TRUE(fx.Particles().empty());
    fx.Play();
    // No frame runs between Play and this count, nor after Emit below, so both must add their
    // particles within the call.
    EXPECT_EQ(fx.Particles().size(), 5u);  // the burst comes at once
    fx.Emit(3);
    EXPECT_EQ(fx.Particles().size(), 8u);
    fx.Clear();
    EXPECT_TRUE(fx.Particles().empty());
}

TEST_F(RenderParticles, ShowingTheEmitterAgainBurstsAgainAndHidingItTakesItsParticles) {
    // With a 5 s lifetime and no looping, neither age nor a new cycle can explain the changes
    // below; only hiding and showing the object can.
    ParticleEmitter& fx = Emitter(R"("rate": 0, "burst": 12, "looping": false, "lifetime": 5)");
    t_.RunFor(0.1, kStep);
    EXPECT_EQ(fx.Particles().size(), 12u);
    fx.GetObject().SetActive(false);
    EXPECT_TRUE(fx.Particles().empty());
    EXPECT_FALSE(fx.IsPlaying());
    fx.GetObject().SetActive(true);
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.Particles().size(), 12u);
}

// Each run builds a fresh world, and the wide spread and the area give the particles room to
// differ. The positions are compared exactly and in order, so a spray that drew on anything
// carried over between runs would show up here.
TEST(RenderParticleRuns, TheSameSceneSpraysTheSameWayEveryRun) {
    std::vector<Vec3> runs[2];
    for (auto& run : runs) {
        test::TestWorld t;
        t.world.LoadSceneJson(R"({"objects": [{"name": "Fx", "components": [
            {"type": "ParticleEmitter", "rate": 30, "spread": 90, "area": [1, 0, 1]}]}]})");
        t.RunFor(0.5, 0.01);
        for (const auto& p : t.world.Find("Fx")->GetComponent<ParticleEmitter>()->Particles())
            run.push_back(p.position);
    }
    // Two empty runs would compare equal and prove nothing.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace ss
