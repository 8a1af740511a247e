/*
 * Checks the mapping between canvas units and screen pixels, first on CanvasScaler alone, then
 * through pointer raycasts. The smaller of the width and height ratios gives the scale, and the
 * space left over is split evenly into two bars, which gives the offset. The raycast test resizes
 * the screen while the same widgets stay alive, so scaler and hit test have to agree at each size.
 */
#include "platform/ui/canvas_scaler.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

struct ScalerCase {
    const char* what;
    Vec2 screen;
    float scale;
    Vec2 offset;  // screen position of the canvas's top-left corner
};

TEST(UiCanvasScaler, FitsTheDesignCanvasCentredWithBars) {
    // For 1920 x 1080 the ratios are 1.78 and 0.5625; the smaller makes the canvas 607.5 wide,
    // leaving (1920 - 607.5) / 2 = 656.25 a side. A screen of zero size falls back to scale 1, so
    // the way back to canvas units still works.
    const ScalerCase cases[] = {
        {"design size", {1080, 1920}, 1, {0, 0}},
        {"half size", {540, 960}, 0.5f, {0, 0}},
        {"landscape window: bars left and right", {1920, 1080}, 0.5625f, {656.25f, 0}},
        {"tall phone: bars top and bottom", {1440, 3200}, 4.0f / 3.0f, {0, 320}},
        {"no screen yet", {0, 0}, 1, {0, 0}},
    };
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasScaler s(CanvasScaler::kDesignResolution, c.screen);
        EXPECT_NEAR(c.scale, s.Scale(), 1e-5f);
        EXPECT_NEAR(c.offset.x, s.Offset().x, 1e-3f);
        EXPECT_NEAR(c.offset.y, s.Offset().y, 1e-3f);
        // The far corner lands on the far side of the viewport, and back.
        const Vec2 corner = s.CanvasToScreen({1080, 1920});
        EXPECT_NEAR(c.offset.x + 1080 * c.scale, corner.x, 1e-2f);
        EXPECT_NEAR(c.offset.y + 1920 * c.scale, corner.y, 1e-2f);
        const Vec2 back = s.ScreenToCanvas(s.CanvasToScreen({123, 456}));
        EXPECT_NEAR(123, back.x, 1e-3f);
        EXPECT_NEAR(456, back.y, 1e-3f);
    }
}

using UiLetterbox = UiFixture;

TEST_F(UiLetterbox, PointerHitsTheSameWidgetOnEveryWindowShape) {
    Object& canvas = MakeCanvas();
    Object& back = Box(canvas, "Back", {0, 0, 1080, 1920});
    Object& corner = Box(canvas, "Corner", {980, 1820, 100, 100});
    for (Vec2 screen : {Vec2{1080, 1920}, Vec2{1920, 1080}, Vec2{1440, 3200}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        const CanvasScaler s = CanvasScaler::ForScreen();
        const Vec2 p = EventSystem::ScreenPointOf(corner);
        // (1030, 1870) is the centre of Corner, which spans 980 to 1080 across and 1820 to 1920
        // down.
        EXPECT_NEAR(s.CanvasToScreen({1030, 1870}).x, p.x, 1e-2f);
        EXPECT_NEAR(s.CanvasToScreen({1030, 1870}).y, p.y, 1e-2f);
        EXPECT_EQ(&corner, events().Raycast(p));
        EXPECT_EQ(&back, events().Raycast(s.CanvasToScreen({540, 960})));
        EXPECT_EQ(EventSystem::CanvasToScreen({540, 960}), s.CanvasToScreen({540, 960}));
    }
    // On the bars beside a landscape canvas there is no canvas to hit.
    Screen::SetSize(1920, 1080);
    // The left bar is 656.25 pixels wide, so x = 100 lies on it.
    EXPECT_EQ(nullptr, events().Raycast({100, 540}));
    EXPECT_EQ(&back, events().Raycast({960, 540}));
}

}  // namespace
}  // namespace ss::test
