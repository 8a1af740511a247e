// The game's own figures on the game's own trampoline: with no input a fresh figure settles into
// a steady bounce of a readable height that stays on the bed, and a hold begun at the top of a
// bounce turns at least one counted flip before the next landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/CharacterManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/event_system.h"
#include "platform/input/input.h"
#include "ragdoll/RagdollController.h"
#include "support/test_world.h"

namespace ss {
namespace {

constexpr int kFirstPlayLevel = 1;  // level 0 is the tutorial, which drives the figure itself
constexpr int kLooks = 5;           // content/prefabs/characters
constexpr int kSettleBounces = 5;
constexpr int kMeasuredBounces = 5;
constexpr float kApexLow = 2.5f, kApexHigh = 5.0f;
constexpr float kOnTheBed = 0.4f;  // hips height the controller takes as touching the bed

class ContentFigure : public ::testing::TestWithParam<int> {
   protected:
    ContentFigure() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~ContentFigure() override { Log::SetLevel(LogLevel::Info); }

    // Loads the game with this look chosen, presses play and returns the live figure's controller.
    RagdollController* Play(int character) {
        PrefManager::SetLevel(kFirstPlayLevel);
        PrefManager::SetCharacter(character);
        t.world.LoadScene(0);
        t.RunFrames(1);
        EXPECT_NE(nullptr, GameManager::_instance);
        if (!GameManager::_instance) return nullptr;
        GameManager::_instance->PlayButton();
        t.RunFrames(1);
        CharacterManager* roster = CharacterManager::_instance;
        if (!roster || !roster->m_TempCharacter) return nullptr;
        RagdollController* rc = roster->m_TempCharacter->GetComponent<RagdollController>();
        return rc && rc->m_Hips ? rc : nullptr;
    }

    // Half the length of the active trampoline's bed along z, around its centre.
    bool BedAlongZ(float& centre, float& half) {
        LevelManager* levels = LevelManager::_instance;
        if (!levels) return false;
        for (Object* bed : levels->m_Trambolins) {
            if (!bed || !bed->ActiveInHierarchy()) continue;
            BoxCollider* box = bed->GetComponent<BoxCollider>();
            if (!box) continue;
            centre = bed->GetTransform().Position().z + box->center.z;
            half = 0.5f * box->size.z;
            return true;
        }
        return false;
    }

    // Runs frame by frame until the hips pass the top of `count` more bounces; returns their
    // heights. Stops early when the figure dies or leaves the bed.
    std::vector<float> Apexes(RagdollController& rc, int count, float bedCentre, float bedHalf, float& worstZ) {
        std::vector<float> apexes;
        float prevY = rc.m_Hips->Position().y, prevVy = rc.m_Hips->Velocity().y;
        for (int frame = 0; frame < 60 * 60 && static_cast<int>(apexes.size()) < count && !rc.dead; ++frame) {
            t.RunFrames(1);
            const Vec3 p = rc.m_Hips->Position();
            const float vy = rc.m_Hips->Velocity().y;
            worstZ = std::max(worstZ, std::fabs(p.z - bedCentre));
            if (worstZ > bedHalf) break;
            if (prevVy > 0 && vy <= 0 && prevY > 1.0f) apexes.push_back(prevY);
            prevY = p.y;
            prevVy = vy;
        }
        return apexes;
    }

    test::TestWorld t;
};

// No input: after a few bounces to settle, every apex lies in the readable band and the figure
// never leaves the bed.
TEST_P(ContentFigure, SettlesIntoASteadyBounceOnTheBed) {
    RagdollController* rc = Play(GetParam());
    ASSERT_NE(nullptr, rc);
    float centre = 0, half = 0;
    ASSERT_TRUE(BedAlongZ(centre, half));
    float worstZ = 0;
    const std::vector<float> settling = Apexes(*rc, kSettleBounces, centre, half, worstZ);
    ASSERT_EQ(kSettleBounces, static_cast<int>(settling.size())) << "drifted " << worstZ << " off centre";
    const std::vector<float> steady = Apexes(*rc, kMeasuredBounces, centre, half, worstZ);
    ASSERT_EQ(kMeasuredBounces, static_cast<int>(steady.size())) << "drifted " << worstZ << " off centre";
    EXPECT_FALSE(rc->dead);
    EXPECT_LT(worstZ, half);
    std::string seen;
    for (float apex : steady) {
        EXPECT_GE(apex, kApexLow);
        EXPECT_LE(apex, kApexHigh);
        seen += std::to_string(apex).substr(0, 4) + " ";
    }
    std::printf("[ look %d ] steady apexes %s| worst |z| %.2f of %.2f\n", GetParam(), seen.c_str(), worstZ, half);
}

// A hold begun at the top of a settled bounce turns at least one counted flip before the
// landing, and each flip takes a readable time.
TEST_P(ContentFigure, AHoldFromTheTopCountsAFlip) {
    RagdollController* rc = Play(GetParam());
    ASSERT_NE(nullptr, rc);
    float centre = 0, half = 0;
    ASSERT_TRUE(BedAlongZ(centre, half));
    float worstZ = 0;
    ASSERT_EQ(kSettleBounces, static_cast<int>(Apexes(*rc, kSettleBounces, centre, half, worstZ).size()));
    ASSERT_NE(nullptr, CharacterManager::_instance);
    CharacterManager::_instance->Turn(true);
    const double start = Time::GameTime();
    std::vector<double> counted;
    float flips = rc->m_TempScoreAng;
    // Hold until the hips come down to where the figure counts as on the bed, then let go.
    for (int frame = 0; frame < 60 * 10 && rc->m_Hips->Position().y > kOnTheBed; ++frame) {
        t.RunFrames(1);
        if (rc->m_TempScoreAng > flips) {
            flips = rc->m_TempScoreAng;
            counted.push_back(Time::GameTime());
        }
    }
    CharacterManager::_instance->Turn(false);
    ASSERT_GE(counted.size(), 1u);
    std::string times;
    double from = start;
    for (double at : counted) {
        times += std::to_string(at - from).substr(0, 4) + " ";
        from = at;
    }
    std::printf("[ look %d ] flips %zu, seconds each %s\n", GetParam(), counted.size(), times.c_str());
    EXPECT_FALSE(rc->dead);
}

// A death lets every joint go; the limp figure stays in one piece on the bed.
TEST_P(ContentFigure, ALimpFigureStaysInOnePiece) {
    RagdollController* rc = Play(GetParam());
    ASSERT_NE(nullptr, rc);
    float centre = 0, half = 0;
    ASSERT_TRUE(BedAlongZ(centre, half));
    float worstZ = 0;
    ASSERT_EQ(2, static_cast<int>(Apexes(*rc, 2, centre, half, worstZ).size()));
    rc->Die();
    ASSERT_TRUE(rc->dead);
    t.RunFor(3);
    const Vec3 hips = rc->m_Hips->Position();
    for (RigidBody* part : rc->GetObject().GetComponentsInChildren<RigidBody>()) {
        const Vec3 at = part->Position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << part->GetObject().Name();
        EXPECT_LT((at - hips).Length(), 1.5f) << part->GetObject().Name() << " came off the body";
    }
    EXPECT_LT(std::fabs(hips.y), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, ContentFigure, ::testing::Range(0, kLooks));

}  // namespace
}  // namespace ss
