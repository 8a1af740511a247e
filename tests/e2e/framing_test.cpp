// The play camera frames the flip: on the first flip level, with holds begun at the tops of
// bounces, the figure is large on screen at every apex, and its box stays inside the canvas and
// clear of every HUD graphic (counters, cards, hints) the whole time; the HUD keeps to the top
// strip of the screen.
#include "support/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/camera/CanvasProjection.h"
#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene/camera_component.h"
#include "platform/ui/event_system.h"
#include "support/test_world.h"
#include "support/ui_tap.h"

namespace ss {
namespace {

constexpr float kCanvasHeight = CanvasProjection::kCanvasHeight;
constexpr float kCanvasWidth = CanvasProjection::kCanvasWidth;
const Vec2 kThumb{540, 1300};
// Eight flips to win: the holds go on long enough to see several apexes.
constexpr int kLongFlipLevel = 6;
// The smallest share of the canvas height the figure took at an apex in the old, distant view.
constexpr float kOldApexShare = 0.13f;

class Framing : public ::testing::Test {
 protected:
    Framing() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~Framing() override { Log::SetLevel(LogLevel::Info); }
    test::TestWorld t;
};

TEST_F(Framing, TheFigureIsLargeAtTheApexAndClearOfTheHud) {
    PrefManager::SetLevel(kLongFlipLevel);
    t.world.LoadScene(0);
    t.RunFrames(1);
    ASSERT_EQ("", test::WhyNotPressable(t.world, "Canvas/MainPanel/Play"));
    test::Tap(t, "Canvas/MainPanel/Play");
    ASSERT_NE(nullptr, MainCamera::_instance);
    CameraComponent* camera = MainCamera::_instance->m_MainCamera;
    ASSERT_NE(nullptr, camera);
    // The first-play hints go by before the measuring starts, as the camera settles on the view.
    t.RunFor(4.5);

    std::vector<float> apexHeights;
    float lowestTop = kCanvasHeight, lowestBottom = 0, worstOverlap = 0, highestApex = 0;
    std::string overlapWith;
    bool pressed = false;
    float lastVy = 0;
    int flipsAtStart = -1;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        RagdollController* figure =
            CharacterManager::_instance ? CharacterManager::_instance->LiveRagdoll() : nullptr;
        ASSERT_TRUE(figure && figure->m_Hips);
        if (flipsAtStart < 0) flipsAtStart = static_cast<int>(figure->m_ScoreAng);
        const float vy = figure->m_Hips->Velocity().y;
        const float h = figure->m_Hips->Position().y;
        // A hold from the top of each bounce to just before the landing, as a player flips.
        if (!pressed && lastVy > 0 && vy <= 0 && h > 1.5f) {
            Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(kThumb));
            pressed = true;
        } else if (pressed && h <= 0.4f) {
            Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(kThumb));
            pressed = false;
        }
        t.RunFrames(1);
        const CanvasProjection view(*camera);
        const Rect box = test::FigureBox(figure->GetObject(), view);
        ASSERT_GT(box.height, 0) << "the figure is out of view at frame " << frame;
        if (lastVy > 0 && vy <= 0 && h > 1.5f) {
            apexHeights.push_back(std::max(box.width, box.height) / kCanvasHeight);
            highestApex = std::max(highestApex, h);
        }
        lowestTop = std::min(lowestTop, box.y);
        lowestBottom = std::max(lowestBottom, box.y + box.height);
        EXPECT_LE(box.y + box.height, kCanvasHeight) << "frame " << frame;
        EXPECT_GE(box.x, 0) << "frame " << frame;
        EXPECT_LE(box.x + box.width, kCanvasWidth) << "frame " << frame;
        EXPECT_GE(box.y, 0) << "frame " << frame;
        for (const test::HudRect& hud :
             test::HudRects(t.world, "Canvas/GamePanel", {"Canvas/GamePanel/TouchSurface"})) {
            if (!test::Overlap(box, hud.rect)) continue;
            const float depth =
                std::min(box.y + box.height, hud.rect.y + hud.rect.height) - std::max(box.y, hud.rect.y);
            if (depth > worstOverlap) {
                worstOverlap = depth;
                overlapWith = hud.path + " at frame " + std::to_string(frame);
            }
        }
        lastVy = vy;
    }
    RagdollController* figure = CharacterManager::_instance->LiveRagdoll();
    std::printf(
        "apexes %zu (highest hips %.2f m), figure at the apex %.3f..%.3f of the height, top %.0f, bottom "
        "%.0f, "
        "flips %d, worst overlap %.0f (%s)\n",
        apexHeights.size(), highestApex,
        apexHeights.empty() ? 0.0f : *std::min_element(apexHeights.begin(), apexHeights.end()),
        apexHeights.empty() ? 0.0f : *std::max_element(apexHeights.begin(), apexHeights.end()), lowestTop,
        lowestBottom, static_cast<int>(figure->m_ScoreAng) - flipsAtStart, worstOverlap, overlapWith.c_str());
    ASSERT_GE(apexHeights.size(), 3u);
    EXPECT_GT(static_cast<int>(figure->m_ScoreAng), flipsAtStart) << "the holds turned flips";
    // The view used to show the figure at 13 to 17 % of the height by this measure: now it is
    // twice that. A figure turned part way round its flip at the top measures a little less
    // than an upright one.
    for (float a : apexHeights)
        EXPECT_GE(a, 2 * kOldApexShare) << "the figure is twice its old size at the apex";
    EXPECT_EQ(0, worstOverlap) << overlapWith;

    // The HUD drawn over play keeps to the top 15 % and the bottom corners.
    for (const test::HudRect& hud :
         test::HudRects(t.world, "Canvas/GamePanel", {"Canvas/GamePanel/TouchSurface"})) {
        const bool top = hud.rect.y + hud.rect.height <= 0.15f * kCanvasHeight;
        const bool corner =
            hud.rect.y >= 0.80f * kCanvasHeight &&
            (hud.rect.x + hud.rect.width <= 0.32f * kCanvasWidth || hud.rect.x >= 0.68f * kCanvasWidth);
        EXPECT_TRUE(top || corner) << hud.path << " at y " << hud.rect.y << " height " << hud.rect.height;
    }
}

// A boosted bounce, far above the usual ones: the view climbs with the figure, which stays as
// large as at a low apex and clear of the HUD all the way up and back down.
TEST_F(Framing, AHighBounceKeepsTheFigureLargeAndInView) {
    PrefManager::SetLevel(kLongFlipLevel);
    t.world.LoadScene(0);
    t.RunFrames(1);
    test::Tap(t, "Canvas/MainPanel/Play");
    CameraComponent* camera = MainCamera::_instance->m_MainCamera;
    t.RunFor(3);
    RagdollController* figure = CharacterManager::_instance->LiveRagdoll();
    ASSERT_TRUE(figure && figure->m_Hips);
    // Up from the bed with the speed of a streak of good landings.
    for (int frame = 0;
         frame < 600 && !(figure->m_Hips->Velocity().y > 0 && figure->m_Hips->Position().y > 0.5f); ++frame)
        t.RunFrames(1);
    figure->m_Hips->SetVelocity(Vec3{0, 26, 0});
    float apex = 0, apexSize = 0, lastVy = 1;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        t.RunFrames(1);
        const float h = figure->m_Hips->Position().y, vy = figure->m_Hips->Velocity().y;
        const Rect box = test::FigureBox(figure->GetObject(), CanvasProjection(*camera));
        if (lastVy > 0 && vy <= 0 && h > apex) {
            apex = h;
            apexSize = std::max(box.width, box.height) / kCanvasHeight;
        }
        lastVy = vy;
        if (apex > 0 && h < 0.5f) break;  // back on the bed
        EXPECT_GE(box.y, 0.15f * kCanvasHeight) << "under the HUD at frame " << frame << ", hips " << h;
        EXPECT_GT(box.y + box.height, 0.15f * kCanvasHeight) << "frame " << frame;
    }
    std::printf("high bounce: hips %.2f m at the apex, the figure %.3f of the height there\n", apex,
                apexSize);
    ASSERT_GT(apex, 6.5f) << "the bounce was not high";
    // Whatever pose it is in up there, it is twice the size the old view showed at any apex.
    EXPECT_GE(apexSize, 2 * kOldApexShare);
}

}  // namespace
}  // namespace ss
