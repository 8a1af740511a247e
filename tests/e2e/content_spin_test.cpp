// The game's own figure spun the way a player spins it: holds from the rise to the fall. Within
// every physics step of flight the hips turn no faster than their cap (the hold's while held, the
// unheld one after a bounce push); a flip counts at every full turn of the hips about the flip
// axis, neither sooner nor later, whichever way the figure spins; and each press spins the way
// the figure was already turning. Prints the figures it measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/PrefManager.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/event_system.h"
#include "support/test_world.h"

namespace ss {
namespace {

constexpr int kFlipLevel = 1;
constexpr float kInFlight = 0.6f;  // hips height above which the figure is off the bed
constexpr float kPressRising = 1.0f, kReleaseFalling = 1.3f;
constexpr double kPlaySeconds = 40;

// The hips' turn in each physics step of flight, held and unheld.
struct Samples {
    std::vector<float> held, unheld;  // rad/s over one step
    float heldCap = 0, unheldCap = 0;
};

class SpinProbe : public Behaviour {
 public:
    Samples* out = nullptr;
    void OnPhysicsStep() override {
        RagdollController* rc = CharacterManager::LivePlayer();
        if (!rc || !rc->m_Hips || !rc->Enabled() || !out) {
            last_.reset();
            return;
        }
        const Quat now = rc->m_Hips->Rotation();
        if (last_ && rc->m_Hips->Position().y > kInFlight) {
            const Quat d = last_->Inverse() * now;
            const double axis = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            const float rate = float(2 * std::atan2(axis, std::fabs(double(d.w))) / Time::FixedDeltaTime());
            const float cap = rc->m_Hips->maxAngularVelocity;
            if (rc->m_Press) {
                out->held.push_back(rate);
                out->heldCap = cap;
            } else if (cap == rc->m_ForceAngVelocity) {
                out->unheld.push_back(rate);
                out->unheldCap = cap;
            }
        }
        last_ = now;
    }

 private:
    std::optional<Quat> last_;
};

float Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
float Percentile95(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[(v.size() * 95) / 100];
}
float Max(const std::vector<float>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

class ContentSpin : public ::testing::Test {
 protected:
    ContentSpin() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~ContentSpin() override { Log::SetLevel(LogLevel::Info); }

    // Plays the flip level (with a goal out of reach) for kPlaySeconds of holds. `nudge`: the
    // whole figure is set turning that way (rad/s about the hips' flip axis) just before each
    // press.
    struct Play {
        int flips = 0, presses = 0, up = 0, down = 0;
        std::vector<float> turnAtFlip;  // degrees since the last flip, with the step it came in
    };
    Play PlayHolds(float nudge) {
        PrefManager::SetLevel(kFlipLevel);
        t.world.LoadScene(0);
        t.RunFrames(1);
        t.world.CreateObject("Probe").AddComponent<SpinProbe>()->out = &samples;
        GameManager::_instance->PlayButton();
        if (Level* level = Level::Current()) level->m_system.flipcount = 1e6f;
        Play p;
        bool held = false, heldThisBounce = false, decided = false;
        float flips = 0;
        float turn = 0, lastPlane = 0;  // degrees about the flip axis since the press or the last flip
        for (int frame = 0; frame < static_cast<int>(kPlaySeconds * 60); ++frame) {
            RagdollController* rc = CharacterManager::LivePlayer();
            if (!rc || rc->dead) break;
            const Vec3 at = rc->m_Hips->Position(), v = rc->m_Hips->Velocity();
            if (at.y < kInFlight) heldThisBounce = false;
            if (!held && !heldThisBounce && v.y > 0 && at.y > kPressRising) {
                if (nudge != 0) {
                    // Every part turning with the hips as one body, at the hips' own speed.
                    const Vec3 spin = rc->m_Hips->GetTransform().Forward() * nudge;
                    const Vec3 centre = rc->m_Hips->Position(), velocity = rc->m_Hips->Velocity();
                    for (RigidBody* body : rc->GetObject().GetComponentsInChildren<RigidBody>()) {
                        body->SetAngularVelocity(spin);
                        body->SetVelocity(velocity + Cross(spin, body->Position() - centre));
                    }
                }
                CharacterManager::_instance->Turn(true);
                turn = 0;
                lastPlane = RagdollController::PlaneAngle(rc->m_Hips->Rotation());
                held = heldThisBounce = true;
                decided = false;
                ++p.presses;
            } else if (held && v.y < 0 && at.y < kReleaseFalling) {
                CharacterManager::_instance->Turn(false);
                held = false;
            }
            t.RunFrames(1);
            const float plane = RagdollController::PlaneAngle(rc->m_Hips->Rotation());
            turn += DeltaAngle(lastPlane, plane);
            lastPlane = plane;
            if (held && !decided && rc->m_TurnValue != 0) {
                decided = true;
                (rc->m_TurnValue > 0 ? p.up : p.down)++;
            }
            if (rc->m_TempScoreAng > flips) {
                flips = rc->m_TempScoreAng;
                p.turnAtFlip.push_back(turn);
                turn -= std::copysign(360.0f, turn);
            }
        }
        p.flips = static_cast<int>(flips);
        return p;
    }

    Samples samples;
    test::TestWorld t;
};

TEST_F(ContentSpin, NoStepTurnsTheHipsFasterThanTheirCap) {
    PlayHolds(0);
    ASSERT_FALSE(samples.held.empty());
    ASSERT_FALSE(samples.unheld.empty());
    std::printf("held spin: median %.2f, p95 %.2f, max %.2f rad/s against a cap of %.2f\n",
                Median(samples.held), Percentile95(samples.held), Max(samples.held), samples.heldCap);
    std::printf("unheld spin: median %.2f, p95 %.2f, max %.2f rad/s against a cap of %.2f\n",
                Median(samples.unheld), Percentile95(samples.unheld), Max(samples.unheld), samples.unheldCap);
    EXPECT_LE(Max(samples.held), samples.heldCap * 1.001f);
    EXPECT_LE(Max(samples.unheld), samples.unheldCap * 1.001f);
}

// Both ways the figure spins the way it was turning at the press, and each flip is one full turn.
TEST_F(ContentSpin, EachWayAFlipIsAFullTurnAndThePressSpinsTheWayTheFigureTurned) {
    constexpr float kNudge = 3;  // rad/s: the unheld cap
    int flipsEachWay[2] = {0, 0}, spun[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        samples = {};
        const Play p = PlayHolds(way == 0 ? kNudge : -kNudge);
        ASSERT_GE(p.presses, 5);
        EXPECT_TRUE(p.up == p.presses || p.down == p.presses) << p.up << " spun +90, " << p.down << " -90";
        spun[way] = p.up == p.presses ? 1 : -1;
        flipsEachWay[way] = p.flips;
        float least = 1e9f, most = 0;
        for (float turned : p.turnAtFlip) {
            least = std::min(least, std::fabs(turned));
            most = std::max(most, std::fabs(turned));
        }
        std::printf(
            "way %d: %d flips in %.0f s over %d holds (%d spun +90, %d spun -90), each after %.0f to %.0f "
            "degrees\n",
            way, p.flips, kPlaySeconds, p.presses, p.up, p.down, least, most);
        ASSERT_GT(p.flips, 0);
        EXPECT_GE(least, 360.0f) << "no flip before a full turn";
        EXPECT_LT(most, 360.0f + 20.0f) << "none long after one (a frame's turn at most)";
    }
    EXPECT_NE(spun[0], spun[1]) << "the nudge decides the way";
    EXPECT_LT(std::abs(flipsEachWay[0] - flipsEachWay[1]), (flipsEachWay[0] + flipsEachWay[1]) / 5)
        << "about as many flips either way";
}

}  // namespace
}  // namespace ss
