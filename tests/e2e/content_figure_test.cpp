// The game's own figures on the game's own trampoline: with no input a fresh figure settles into
// a steady bounce of a readable height that stays on the bed; a hold begun at the top of a bounce
// turns counted flips of a readable length; a drag across the touch surface steers the figure
// along the bed; and the way a figure lands changes its next bounce as the game's rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/quat.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace ss {
namespace {

constexpr int kFirstPlayLevel = 1;  // level 0 is the tutorial, which drives the figure itself
constexpr int kLooks = 5;           // content/prefabs/characters
constexpr int kSettleBounces = 5;
constexpr int kMeasuredBounces = 5;
// The idle figure lands on its feet or back now and then (its spin is capped, so it keeps its
// attitude through a flight): a foot landing lifts the next bounce up to 1.44 times, a head
// landing drops it to about 2.
constexpr float kApexLow = 2.0f, kApexHigh = 7.0f;
constexpr float kOnTheBed = 0.4f;  // hips height the controller takes as touching the bed
constexpr double kFlipSecondsLow = 0.3, kFlipSecondsHigh = 0.8;
constexpr int kDragFrames = 30;     // half a second at 60 frames a second
constexpr float kDragReach = 1.0f;  // along the bed, in world units
constexpr float kVisibleApexChange = 0.3f;
constexpr const char* kTouchSurface = "Canvas/GamePanel/TouchSurface";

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
        return rc && rc->m_Hips && rc->testCube ? rc : nullptr;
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
    std::vector<float> Apexes(RagdollController& rc, int count, float& worstZ) {
        std::vector<float> apexes;
        float centre = 0, half = 0;
        if (!BedAlongZ(centre, half)) return apexes;
        float prevY = rc.m_Hips->Position().y, prevVy = rc.m_Hips->Velocity().y;
        for (int frame = 0; frame < 60 * 60 && static_cast<int>(apexes.size()) < count && !rc.dead; ++frame) {
            t.RunFrames(1);
            const Vec3 p = rc.m_Hips->Position();
            const float vy = rc.m_Hips->Velocity().y;
            worstZ = std::max(worstZ, std::fabs(p.z - centre));
            if (worstZ > half) break;
            if (prevVy > 0 && vy <= 0 && prevY > 1.0f) apexes.push_back(prevY);
            prevY = p.y;
            prevVy = vy;
        }
        return apexes;
    }
    // The top of the next bounce, or 0 if there is none.
    float NextApex(RagdollController& rc) {
        float worstZ = 0;
        const std::vector<float> one = Apexes(rc, 1, worstZ);
        return one.empty() ? 0.0f : one.front();
    }
    // Plays the figure into its steady bounce; true when it got there on the bed.
    bool Settle(RagdollController& rc) {
        float worstZ = 0;
        return static_cast<int>(Apexes(rc, kSettleBounces, worstZ).size()) == kSettleBounces;
    }

    // Runs until the hips come down to where the figure counts as on the bed.
    bool UntilOnTheBed(RagdollController& rc) {
        for (int frame = 0; frame < 60 * 10 && !rc.dead; ++frame) {
            if (rc.m_Hips->Position().y <= kOnTheBed && rc.m_Hips->Velocity().y < 0) return true;
            t.RunFrames(1);
        }
        return false;
    }

    // Brings the figure down in an attitude: the whole figure turned about its flip axis by
    // `degrees` from the upright reference (0 stands it on its feet, a negative turn tips it
    // forward onto its front, a positive one back) and kept so from the top of its fall until
    // the bounce strength is set. Returns the status the landing was taken as at that moment.
    Status LandAs(RagdollController& rc, float degrees) {
        const Quat attitude =
            rc.testCube->GetTransform().Rotation() * Quat::AngleAxis(degrees, Vec3::Forward());
        RigidBody& hips = *rc.m_Hips;
        for (int frame = 0; frame < 60 * 10 && !rc.dead; ++frame) {
            if (hips.Velocity().y < 0) {
                hips.SetRotation(attitude);  // the parts below the hips turn with it
                hips.SetAngularVelocity(Vec3::Zero());
            }
            const bool armed = rc.onceJump;
            t.RunFrames(1);
            if (armed && !rc.onceJump) return rc.m_Status;
        }
        return Status::fall;
    }

    // Canvas points at the two ends of the touch surface, a little below its middle.
    bool TouchSurfaceEnds(Vec2& left, Vec2& right) {
        Object* surface = t.world.Find(kTouchSurface);
        if (!surface || !surface->ActiveInHierarchy()) return false;
        const Rect r = RectTransform::CanvasRectOf(*surface);
        const float y = r.y + 0.65f * r.height;
        left = {r.x + 1, y};
        right = {r.x + r.width - 1, y};
        for (Vec2 end : {left, right}) {
            Object* hit = t.world.GetSystem<EventSystem>().Raycast(EventSystem::CanvasToScreen(end));
            if (!hit || EventSystem::ReceiverFor(*hit) != surface) return false;
        }
        return true;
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
    const std::vector<float> settling = Apexes(*rc, kSettleBounces, worstZ);
    ASSERT_EQ(kSettleBounces, static_cast<int>(settling.size())) << "drifted " << worstZ << " off centre";
    const std::vector<float> steady = Apexes(*rc, kMeasuredBounces, worstZ);
    ASSERT_EQ(kMeasuredBounces, static_cast<int>(steady.size())) << "drifted " << worstZ << " off centre";
    EXPECT_FALSE(rc->dead);
    EXPECT_LT(worstZ, half);
    std::string seen;
    for (float apex : steady) {
        EXPECT_GE(apex, kApexLow);
        EXPECT_LE(apex, kApexHigh);
        seen += std::to_string(apex).substr(0, 4) + " ";
    }
    std::printf("[ look %d ] steady apexes %s| worst |z| %.2f of %.2f\n", GetParam(), seen.c_str(), worstZ,
                half);
}

// A hold begun at the top of a settled bounce turns at least one counted flip before the
// landing, and every flip takes a readable time: from the press for the first, from the flip
// before for the others.
TEST_P(ContentFigure, AHoldFromTheTopCountsFlipsOfAReadableLength) {
    RagdollController* rc = Play(GetParam());
    ASSERT_NE(nullptr, rc);
    ASSERT_TRUE(Settle(*rc));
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
    for (size_t i = 0; i < counted.size(); ++i) {
        const double seconds = counted[i] - from;
        EXPECT_GE(seconds, kFlipSecondsLow) << "flip " << i + 1;
        EXPECT_LE(seconds, kFlipSecondsHigh) << "flip " << i + 1;
        times += std::to_string(seconds).substr(0, 4) + " ";
        from = counted[i];
    }
    std::printf("[ look %d ] flips %zu, seconds each %s\n", GetParam(), counted.size(), times.c_str());
    EXPECT_FALSE(rc->dead);
}

// A press at one end of the touch surface, dragged to the other end and held there for half a
// second from the top of a bounce, carries the figure at least a unit along the bed by the time
// it is back on it: a drag to the right towards -z, to the left towards +z.
TEST_P(ContentFigure, AFullWidthDragSteersTheFigureAlongTheBed) {
    const struct {
        const char* name;
        bool rightwards;
        float along;  // the sign of the expected move along z
    } cases[] = {{"drag to the right", true, -1}, {"drag to the left", false, +1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RagdollController* rc = Play(GetParam());
        ASSERT_NE(nullptr, rc);
        ASSERT_TRUE(Settle(*rc));
        Vec2 left, right;
        ASSERT_TRUE(TouchSurfaceEnds(left, right)) << "the ends of the touch surface take the press";
        const Vec2 from = c.rightwards ? left : right, to = c.rightwards ? right : left;
        const float z0 = rc->m_Hips->Position().z;
        Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(from));
        t.RunFrames(1);
        Input::QueuePointer(PointerPhase::Drag, EventSystem::CanvasToScreen(to));
        t.RunFrames(kDragFrames);
        Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(to));
        t.RunFrames(1);
        EXPECT_FALSE(rc->m_Press) << "the release ends the hold";
        ASSERT_TRUE(UntilOnTheBed(*rc));
        const float moved = rc->m_Hips->Position().z - z0;
        EXPECT_GE(moved * c.along, kDragReach) << "moved " << moved;
        EXPECT_FALSE(rc->dead);
        std::printf("[ look %d ] %s moved %.2f along z\n", GetParam(), c.name, moved);
    }
}

// From a settled bounce, the figure is brought down in the attitude of each landing in turn; the
// landing is taken as the rules' kind and the next bounce rises clearly higher or lower: a head
// landing kills the bounce, a back landing lifts it, every foot landing of a streak keeps the
// bounce above the one before the streak, and a face landing after a foot landing brings it back
// down.
TEST_P(ContentFigure, LandingsChangeTheNextBounceAsTheRulesSay) {
    // Degrees from upright about the flip axis: on its feet leaning back a little, tipped forward
    // onto its front, over backwards onto its back, upside down onto its head.
    constexpr float kOnItsFeet = 20, kOnItsFront = -60, kOnItsBack = 90, kOnItsHead = 150;
    struct Step {
        float attitude;
        Status takenAs;
        float change;   // the sign of the next apex's change
        bool fromLast;  // against the bounce just before this landing, else the settled one
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"head landing", {{kOnItsHead, Status::coll_head, -1, false}}},
        {"back landing", {{kOnItsBack, Status::coll_back, +1, false}}},
        {"foot landing streak",
         {{kOnItsFeet, Status::coll_foot, +1, false}, {kOnItsFeet, Status::coll_foot, +1, false}}},
        {"face landing after a foot landing",
         {{kOnItsFeet, Status::coll_foot, +1, false}, {kOnItsFront, Status::coll_face, -1, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RagdollController* rc = Play(GetParam());
        ASSERT_NE(nullptr, rc);
        ASSERT_TRUE(Settle(*rc));
        const float settled = NextApex(*rc);
        ASSERT_GT(settled, 0) << "a settled bounce";
        float last = settled;
        std::string seen = std::to_string(settled).substr(0, 4);
        for (const Step& s : c.steps) {
            EXPECT_EQ(StatusName(s.takenAs), StatusName(LandAs(*rc, s.attitude)));
            const float after = NextApex(*rc);
            ASSERT_GT(after, 0) << "a bounce after the landing";
            const float before = s.fromLast ? last : settled;
            EXPECT_GT((after - before) * s.change, kVisibleApexChange)
                << "from " << before << " to " << after;
            seen += " -> " + std::to_string(after).substr(0, 4);
            last = after;
        }
        EXPECT_FALSE(rc->dead);
        std::printf("[ look %d ] %s: apexes %s\n", GetParam(), c.name, seen.c_str());
    }
}

// A death lets every joint go; the limp figure stays in one piece on the bed.
TEST_P(ContentFigure, ALimpFigureStaysInOnePiece) {
    RagdollController* rc = Play(GetParam());
    ASSERT_NE(nullptr, rc);
    float worstZ = 0;
    ASSERT_EQ(2, static_cast<int>(Apexes(*rc, 2, worstZ).size()));
    rc->Die();
    ASSERT_TRUE(rc->dead);
    t.RunFor(3);
    const Vec3 hips = rc->m_Hips->Position();
    for (RigidBody* part : rc->GetObject().GetComponentsInChildren<RigidBody>()) {
        const Vec3 at = part->Position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
            << part->GetObject().Name();
        EXPECT_LT((at - hips).Length(), 1.5f) << part->GetObject().Name() << " came off the body";
    }
    EXPECT_LT(std::fabs(hips.y), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, ContentFigure, ::testing::Range(0, kLooks));

}  // namespace
}  // namespace ss
