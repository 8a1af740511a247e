// The fixture figure on its trampoline under real physics, played through the touch surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/report_sections.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/input_scene.h"

namespace ss::test {
namespace {

const Vec2 kAt{540, 960};

class Play : public FigureTest {
 protected:
    Play() { t.world.GetSystem<EventSystem>(); }
    void LoadPlay() {
        Load(std::string(kRosterWithLiveFigure) + "," +
                 TouchSurface(R"({"type": "Controller"}, {"type": "Pose"})") + R"(,
             {"name": "UI", "components": [{"type": "UIManager", "totalMoneyGame": "Coins"}]},
             {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text"}]})",
             2, kScreensFirst);
        Prefs::SetInt("money", 0);
        Prefs::SetInt("Poseselected", 0);
    }
    // Runs frames until `done` or `seconds` of game time; false on time out.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            t.world.Frame(1.0 / 60);
            if (done()) return true;
        }
        return false;
    }
    float H() { return hips->Position().y; }
    float Vy() { return hips->Velocity().y; }
};

TEST_F(Play, AFigureDroppedOnTheTrampolineKeepsBouncing) {
    LoadPlay();
    int bounces = 0;
    float lowest = 10, highestAfterFirst = -10;
    bool falling = true;
    for (int i = 0; i < 8 * 60; ++i) {
        t.world.Frame(1.0 / 60);
        lowest = std::min(lowest, H());
        if (bounces > 0) highestAfterFirst = std::max(highestAfterFirst, H());
        // A bounce: the hips turn from falling to rising low over the membrane.
        if (falling && Vy() > 0.5f && H() < 0.3f) {
            ++bounces;
            falling = false;
        }
        if (!falling && Vy() < -0.5f) falling = true;
    }
    EXPECT_GE(bounces, 4);
    EXPECT_GT(highestAfterFirst, 0.7f) << "the bounces clear the push zone";
    EXPECT_GT(lowest, -0.6f) << "never through the membrane";
    EXPECT_FALSE(rc->dead);
}

TEST_F(Play, AHoldFromTheTopOfABounceCountsFlipsAndPaysForThem) {
    LoadPlay();
    // The first landing, then the figure is sent up as if from a good bounce (the small test
    // figure bounces low on its own) and held from the top.
    ASSERT_TRUE(RunUntil([&] { return Vy() > 0.5f && H() < 0.3f; }, 3)) << "a landing";
    ASSERT_TRUE(RunUntil([&] { return H() > 0.5f; }, 1)) << "off the membrane";
    SetFigureVelocity({0, 6, 0});
    ASSERT_TRUE(RunUntil([&] { return Vy() <= 0; }, 2)) << "the top";
    ASSERT_GT(H(), 1.2f);

    Press(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_TRUE(rc->m_Press);
    // Hold until the figure comes back down to the membrane.
    ASSERT_TRUE(RunUntil([&] { return H() < 0.3f && Vy() < 0; }, 3));
    Release(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_FALSE(rc->m_Press);

    const float flips = rc->m_ScoreAng;
    EXPECT_GE(flips, 1);
    EXPECT_FLOAT_EQ(flips, GameManager::_instance->Score);
    EXPECT_FLOAT_EQ(flips, rc->m_ScoreAngCombo) << "all in this one hold";
    EXPECT_EQ(5 * static_cast<int>(flips), Prefs::GetInt("money"));
    EXPECT_EQ(std::to_string(5 * static_cast<int>(flips)), t.world.Find("Coins")->GetComponent<Text>()->text);
    int sounds = 0;
    for (const PlayRecord& r : t.world.GetSystem<AudioSystem>().Played()) sounds += r.clip == "whoosh";
    EXPECT_GE(sounds, static_cast<int>(flips));

    // The headless report shows the live figure.
    nlohmann::json report;
    ReportSections::WriteAll(report);
    const nlohmann::json& figure = report["figure"];
    EXPECT_EQ(StatusName(rc->m_Status), figure["status"]);
    EXPECT_EQ(static_cast<int>(rc->m_Status), figure["statusNumber"]);
    EXPECT_FLOAT_EQ(flips, figure["m_ScoreAng"].get<float>());
    EXPECT_FLOAT_EQ(rc->m_ScoreAngCombo, figure["m_ScoreAngCombo"].get<float>());
    EXPECT_FLOAT_EQ(rc->m_Force, figure["m_Force"].get<float>());
    EXPECT_EQ(false, figure["dead"]);
    EXPECT_EQ(false, figure["jumping"]);
    EXPECT_FLOAT_EQ(H(), figure["hipsPosition"][1].get<float>());
    EXPECT_EQ(3u, figure["hipsRotation"].size());
}

TEST_F(Play, TheReportHasNoFigureWithoutALiveOne) {
    LoadPlay();
    CharacterManager::_instance->m_TempCharacter = nullptr;
    nlohmann::json report;
    ReportSections::WriteAll(report);
    EXPECT_TRUE(report["figure"].is_null());
}

}  // namespace
}  // namespace ss::test
