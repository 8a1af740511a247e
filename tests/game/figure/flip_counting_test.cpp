// Flip counting inside the figure's after-frame step: the turn measure, the arming routine and its
// sound, 5 coins and the coin text per flip, the combo of a hold. The hips are kinematic here, so
// the test alone turns them.
#include <gtest/gtest.h>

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

TEST(TurnMeasure, ACycleRunsStrictlyBetweenZeroAndThreeHundredAndCountsAboveIt) {
    const struct {
        float measure;
        bool underWay, flip;
    } cases[] = {
        {0, false, false},   {0.01f, true, false},   {150, true, false},     {299.99f, true, false},
        {300, false, false}, {300.01f, false, true}, {359.99f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measure);
        EXPECT_EQ(c.underWay, RagdollController::CycleUnderWay(c.measure));
        EXPECT_EQ(c.flip, RagdollController::FlipCompleted(c.measure));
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
    // Turns the hips by `degrees` about the flip axis, measured from the cycle's reference, in
    // the direction that makes the turn measure grow.
    void TurnBy(float degrees) { hips->SetRotation(rc->tempRotHips * Quat::Euler(0, 0, -degrees)); }
    void Frame() { t.world.Frame(1.0 / 60); }
    // Starts a cycle on a held figure, turns it far enough to arm, then to `measure`.
    void Cycle(float arm, float measure) {
        Frame();  // first held frame: the cycle starts
        TurnBy(arm);
        Frame();  // under way: the sound plays and the cycle is armed
        TurnBy(measure);
        Frame();
    }
    int Sounds() {
        int n = 0;
        for (const PlayRecord& r : t.world.GetSystem<AudioSystem>().Played())
            n += r.clip == "whoosh" && r.path == "Figure";
        return n;
    }
    std::string CoinText() { return t.world.Find("Coins")->GetComponent<Text>()->text; }
};

TEST_F(Flips, TheTurnMeasureGrowsOneWayAndWrapsFromThreeSixtyTheOther) {
    LoadFlips();
    rc->tempRotHips = Turned(20);
    for (auto [turn, measure] : {std::pair{1.0f, 1.0f},
                                 {100.0f, 100.0f},
                                 {299.0f, 299.0f},
                                 {301.0f, 301.0f},
                                 {-60.0f, 300.0f},
                                 {-100.0f, 260.0f},
                                 {-359.0f, 1.0f}}) {
        SCOPED_TRACE(turn);
        TurnBy(turn);
        EXPECT_NEAR(measure, rc->GetDir(), 1e-2f);
    }
    TurnBy(0);
    EXPECT_NEAR(0, rc->GetDir(), 1e-3f);
}

TEST_F(Flips, AReleaseAt299CountsNothingAndTheNextPressMeasuresFromANewReference) {
    LoadFlips();
    rc->Turn(true);
    Cycle(100, 299);
    EXPECT_TRUE(rc->waitCounterOnce);
    EXPECT_EQ(1, Sounds());
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    rc->Turn(false);
    Frame();
    EXPECT_TRUE(rc->turnOnce) << "idle again";

    const Quat here = hips->Rotation();
    rc->Turn(true);
    EXPECT_EQ(here, rc->tempRotHips) << "the new hold's spin sets the reference";
    EXPECT_NEAR(0, rc->GetDir(), 1e-3f);
    Cycle(100, 301);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
    EXPECT_FLOAT_EQ(1, GameManager::_instance->Score);
    EXPECT_EQ(5, Prefs::GetInt("money"));
    EXPECT_EQ("5", CoinText());
    EXPECT_EQ(hips->Rotation(), rc->tempRotHips) << "the next flip measures from here";
}

TEST_F(Flips, ThreeFlipsInOneHoldThenANewPress) {
    const struct {
        const char* way;
        float arm, count;  // turn to arm and to count, from each cycle's reference
    } ways[] = {{"measure growing", 100, 301}, {"measure from 360 down", -100, -361}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        TestWorld::Reset();
        LoadFlips();
        Prefs::SetInt("money", 100);
        rc->Turn(true);
        for (int flip = 1; flip <= 3; ++flip) {
            Cycle(w.arm, w.count);
            EXPECT_FLOAT_EQ(static_cast<float>(flip), rc->m_ScoreAngCombo);
            EXPECT_EQ(100 + 5 * flip, Prefs::GetInt("money")) << "5 coins per flip";
            EXPECT_EQ(std::to_string(100 + 5 * flip), CoinText());
        }
        EXPECT_FLOAT_EQ(3, rc->m_ScoreAng);
        EXPECT_FLOAT_EQ(3, GameManager::_instance->Score);
        EXPECT_FLOAT_EQ(3, GameManager::_instance->ScoreCombo);
        EXPECT_EQ(3, Sounds()) << "one flip sound per cycle";
        EXPECT_EQ(3, rc->GetScore());

        rc->Turn(false);
        Frame();
        EXPECT_FLOAT_EQ(3, rc->m_ScoreAngCombo) << "kept after the release";
        rc->Turn(true);
        EXPECT_FLOAT_EQ(0, rc->m_ScoreAngCombo) << "a press resets the combo at once";
        EXPECT_FLOAT_EQ(0, rc->GetScoreCombo());
        EXPECT_FLOAT_EQ(0, GameManager::_instance->ScoreCombo);
        EXPECT_FLOAT_EQ(3, rc->m_ScoreAng);
        Cycle(w.arm, w.count);
        EXPECT_FLOAT_EQ(4, rc->m_ScoreAng);
        EXPECT_FLOAT_EQ(1, rc->m_ScoreAngCombo);
    }
}

TEST_F(Flips, CoinsStopAtTheTopOfTheRangeInsteadOfWrappingRound) {
    LoadFlips();
    Prefs::SetInt("money", std::numeric_limits<int32_t>::max() - 3);
    rc->Turn(true);
    for (int flip = 1; flip <= 2; ++flip) {
        Cycle(100, 301);
        EXPECT_EQ(std::numeric_limits<int32_t>::max(), Prefs::GetInt("money"));
    }
}

TEST_F(Flips, AFlipNeedsTheCycleArmedFirst) {
    LoadFlips();
    rc->Turn(true);
    Frame();  // the cycle starts at 0°: not under way, so not armed
    Frame();
    EXPECT_FALSE(rc->waitCounterOnce);
    TurnBy(-10);  // measure 350: above 300, but the cycle never got under way
    Frame();
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    EXPECT_EQ(0, Sounds());
}

TEST_F(Flips, WithoutFlipSoundsACycleStillArmsAndCounts) {
    LoadFlips("[]");
    rc->Turn(true);
    Cycle(100, 301);
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
    EXPECT_EQ(0, Sounds());
}

TEST_F(Flips, TheCountIsPublishedOnlyOnHeldFramesAndReadsZeroAfterEnabling) {
    LoadFlips();
    rc->Turn(true);
    Cycle(100, 301);
    rc->Turn(false);
    Frame();
    rc->SetEnabled(false);
    rc->SetEnabled(true);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    Frame();
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng) << "not held: nothing is published";
    rc->Turn(true);
    Frame();  // the cycle starts
    Frame();  // running: published again
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
}

TEST_F(Flips, AnEarlierCyclesArmingRoutineStillFiresLater) {
    LoadFlips();
    rc->Turn(true);
    Frame();  // cycle 1 starts; its routine waits
    rc->Turn(false);
    Frame();
    rc->Turn(true);
    Frame();  // cycle 2 starts with a routine of its own
    TurnBy(100);
    Frame();
    EXPECT_EQ(2, Sounds()) << "both routines fire";
    EXPECT_TRUE(rc->waitCounterOnce);
    TurnBy(301);
    Frame();
    EXPECT_FLOAT_EQ(1, rc->m_ScoreAng);
}

}  // namespace
}  // namespace ss::test
