// Flip counting inside the figure's after-frame step: the turn summed with its sign since the
// hold's reference, the arming routine and its sound, a flip at every full turn either way, 5
// coins and the coin text per flip, the combo of a hold. The hips are kinematic here, so the test
// alone turns them, a little each frame as a spinning figure does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/figure/RagdollController.h"
#include "game/flow/GameManager.h"
#include "game/screens/UIManager.h"
#include "platform/audio/audio_system.h"
#include "platform/ui/text.h"
#include "support/ragdoll_fixture.h"

namespace ss::test {
namespace {

TEST(TurnMeasure, ACycleRunsShortOfAFullTurnAndAFlipCountsAtOneEitherWay) {
    const struct {
        float turn;
        bool underWay, flip;
    } cases[] = {
        {0, false, false},     {0.01f, true, false},   {-0.01f, true, false},
        {300.5f, true, false}, {359.99f, true, false}, {-359.99f, true, false},
        {360, false, true},    {-360, false, true},    {-370, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        EXPECT_EQ(c.underWay, RagdollController::CycleUnderWay(c.turn));
        EXPECT_EQ(c.flip, RagdollController::FlipCompleted(c.turn));
    }
}

class Flips : public FigureTest {
 protected:
    void LoadFlips(const std::string& clips = R"(["whoosh"])") {
        Load(R"({"name": "UI", "components": [{"type": "UIManager", "totalMoneyGame": "Coins"}]},
                {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text"}]})",
             2, R"("UIManager", "GameManager")");
        rc->flipClips.clear();
        if (clips != "[]") rc->flipClips = {"whoosh"};
        hips->isKinematic = true;
        t.world.Frame(0.02);
        Prefs::SetInt("money", 0);  // the first run seeded the starting coins
        t.world.GetSystem<AudioSystem>().ClearPlayed();
    }
    // A press: the hold's reference is the hips' orientation now.
    void Press() {
        rc->Turn(true);
        turned_ = 0;
    }
    // Turns the hips on to `degrees` from the hold's reference about the flip axis, at most 20°
    // a frame (positive one way, negative the other).
    void TurnTo(float degrees) {
        while (turned_ != degrees) {
            turned_ = degrees > turned_ ? std::min(degrees, turned_ + 20) : std::max(degrees, turned_ - 20);
            hips->SetRotation(rc->tempRotHips * Quat::Euler(0, 0, -turned_));
            Frame();
        }
    }
    void Frame() { t.world.Frame(1.0 / 60); }
    int Sounds() {
        int n = 0;
        for (const PlayRecord& r : t.world.GetSystem<AudioSystem>().Played())
            n += r.clip == "whoosh" && r.path == "Figure";
        return n;
    }
    std::string CoinText() { return t.world.Find("Coins")->GetComponent<Text>()->text; }
    float turned_ = 0;
};

TEST_F(Flips, TheTurnIsTheSignedSumOfTheRotationSinceThePress) {
    LoadFlips();
    Press();
    for (float turn : {1.0f, 100.0f, 299.0f, 350.0f, 120.0f, -60.0f, -300.0f, -350.0f}) {
        SCOPED_TRACE(turn);
        TurnTo(turn);
        EXPECT_NEAR(turn, rc->GetDir(), 1e-2f);
    }
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng) << "no full turn either way";
    rc->Turn(false);
    Frame();
    EXPECT_FLOAT_EQ(0, rc->GetDir()) << "no hold, no turn";
}

// A flip is a full turn, whichever way the figure spins, and what it turned beyond one counts
// towards the next.
TEST_F(Flips, AFlipCountsAtEveryFullTurnTheSameBothWays) {
    for (float way : {1.0f, -1.0f}) {
        SCOPED_TRACE(way);
        TestWorld::Reset();
        LoadFlips();
        Prefs::SetInt("money", 100);
        Press();
        TurnTo(way * 359);
        EXPECT_FLOAT_EQ(0, rc->m_ScoreAng) << "a degree short";
        for (int flip = 1; flip <= 3; ++flip) {
            TurnTo(way * (360.0f * static_cast<float>(flip) + 5));
            EXPECT_FLOAT_EQ(static_cast<float>(flip), rc->m_ScoreAng);
            EXPECT_FLOAT_EQ(static_cast<float>(flip), rc->m_ScoreAngCombo);
            EXPECT_NEAR(way * 5, rc->GetDir(), 1e-2f) << "the turn beyond the full turn is kept";
            EXPECT_EQ(100 + 5 * flip, Prefs::GetInt("money")) << "5 coins per flip";
            EXPECT_EQ(std::to_string(100 + 5 * flip), CoinText());
            TurnTo(way * (360.0f * static_cast<float>(flip) + 355));
            EXPECT_FLOAT_EQ(static_cast<float>(flip), rc->m_ScoreAng) << "short of the next";
        }
        EXPECT_FLOAT_EQ(3, GameManager::_instance->Score);
        EXPECT_FLOAT_EQ(3, GameManager::_instance->ScoreCombo);
        EXPECT_EQ(4, Sounds()) << "one flip sound per cycle: three counted, the fourth under way";
        EXPECT_EQ(3, rc->GetScore());

        rc->Turn(false);
        Frame();
        EXPECT_FLOAT_EQ(3, rc->m_ScoreAngCombo) << "kept after the release";
        Press();
        EXPECT_FLOAT_EQ(0, rc->m_ScoreAngCombo) << "a press resets the combo at once";
        EXPECT_FLOAT_EQ(0, rc->GetScoreCombo());
        EXPECT_FLOAT_EQ(0, GameManager::_instance->ScoreCombo);
        TurnTo(way * 361);
        EXPECT_FLOAT_EQ(4, rc->m_ScoreAng);
        EXPECT_FLOAT_EQ(1, rc->m_ScoreAngCombo);
    }
}

TEST_F(Flips, CoinsStopAtTheTopOfTheRangeInsteadOfWrappingRound) {
    LoadFlips();
    Prefs::SetInt("money", std::numeric_limits<int32_t>::max() - 3);
    Press();
    for (int flip = 1; flip <= 2; ++flip) {
        TurnTo(360.0f * static_cast<float>(flip) + 1);
        EXPECT_FLOAT_EQ(static_cast<float>(flip), rc->m_ScoreAng);
        EXPECT_EQ(std::numeric_limits<int32_t>::max(), Prefs::GetInt("money"));
    }
}

// A wobble the wrong way right after a press is no flip: it is taken off the turn that follows.
TEST_F(Flips, AWobbleAfterAPressIsNoFlip) {
    LoadFlips();
    Press();
    Frame();  // the cycle starts
    TurnTo(-7);
    EXPECT_TRUE(rc->waitCounterOnce) << "under way: the sound plays";
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    TurnTo(352);  // 359° of turn this way since the wobble, 352° from the reference
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    TurnTo(361);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
}

TEST_F(Flips, AReleaseShortOfAFullTurnCountsNothingAndTheNextPressMeasuresAfresh) {
    LoadFlips();
    Press();
    TurnTo(300);
    TurnTo(359);
    EXPECT_TRUE(rc->waitCounterOnce);
    EXPECT_EQ(1, Sounds());
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    rc->Turn(false);
    Frame();
    EXPECT_TRUE(rc->turnOnce) << "idle again";

    const Quat here = hips->Rotation();
    Press();
    EXPECT_EQ(here, rc->tempRotHips) << "the new hold's spin sets the reference";
    EXPECT_NEAR(0, rc->GetDir(), 1e-3f);
    TurnTo(5);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng) << "the earlier hold's turn is not carried over";
    TurnTo(361);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
    EXPECT_FLOAT_EQ(1, GameManager::_instance->Score);
    EXPECT_EQ(5, Prefs::GetInt("money"));
    EXPECT_EQ("5", CoinText());
}

TEST_F(Flips, WithoutFlipSoundsACycleStillArmsAndCounts) {
    LoadFlips("[]");
    Press();
    TurnTo(361);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
    EXPECT_EQ(0, Sounds());
}

TEST_F(Flips, TheCountIsPublishedOnlyOnHeldFramesAndReadsZeroAfterEnabling) {
    LoadFlips();
    Press();
    TurnTo(361);
    rc->Turn(false);
    Frame();
    rc->SetEnabled(false);
    rc->SetEnabled(true);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    Frame();
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng) << "not held: nothing is published";
    Press();
    Frame();  // the cycle starts
    Frame();  // running: published again
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
}

// A cycle's arming routine that outlived its hold still fires (and plays its sound) in the next
// one, but only a full turn counts.
TEST_F(Flips, AnEarlierCyclesArmingRoutineStillFiresLater) {
    LoadFlips();
    Press();
    Frame();  // cycle 1 starts; its routine waits
    rc->Turn(false);
    Frame();
    Press();
    Frame();  // cycle 2 starts with a routine of its own
    TurnTo(100);
    EXPECT_EQ(2, Sounds()) << "both routines fire";
    EXPECT_TRUE(rc->waitCounterOnce);
    TurnTo(359);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    TurnTo(361);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
}

}  // namespace
}  // namespace ss::test
