/*
 * Draws rectangles, partly filled shapes and text through the painter into a GL window, then
 * checks the pixels read back from it. In the basic fixture the set-up opens a frame and paints
 * the whole canvas black, the test adds its own quads, and Finish closes the frame and captures
 * the window. Tests give positions in canvas units, and the helpers turn them into window pixels
 * with the painter's own mapping. The window and painter live as long as a test suite, so each
 * test has to open a frame of its own before drawing. The letterbox suite swaps in a wide window
 * and runs its frame by hand.
 */
#include "platform/render/ui/ui_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/render_test_context.h"

namespace ss {
namespace {

using test::ColorNear;
using test::RenderTestContext;

// Half the design canvas: one window pixel is two canvas units.
constexpr int kWidth = 540, kHeight = 960;
// Black, because CountInk takes every pixel above a brightness limit for ink; a lighter background
// would be counted too.
constexpr Color kBackground{0, 0, 0};

class RenderUiPainter : public ::testing::Test {
 protected:
    // The derived suites share this one static pointer. That works because suites run one after
    // another and the tear-down of each deletes the context before the next one creates its own.
    static void SetUpTestSuite() { context_ = new RenderTestContext(kWidth, kHeight); }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        // A failed assertion in SetUp makes gtest skip the test body, so no test reaches the
        // painter without a window.
        ASSERT_NE(context_->window, nullptr) << "no GL window (is there a display?)";
        ASSERT_TRUE(context_->ready);
        painter().Begin(kWidth, kHeight);
        painter().DrawRect({0, 0, 1080, 1920}, kBackground);
    }
    static UiPainter& painter() { return *context_->painter; }
    // Closes the frame before capturing, so it comes after the last draw of a test. Another
    // drawing needs a new Begin first.
    static Screenshot Finish() {
        painter().End();
        return Screenshot::Capture(kWidth, kHeight);
    }
    // Share of the pixels of a canvas rect showing this colour.
    static float Coverage(const Screenshot& shot, const UiRect& canvasRect, Color color) {
        const CanvasMapping& m = painter().Mapping();
        const Vec2 a = m.CanvasToWindow({canvasRect.x, canvasRect.y});
        const Vec2 b = m.CanvasToWindow({canvasRect.Right(), canvasRect.Bottom()});
        int hit = 0, total = 0;
        // Edges are cut down to whole pixels and the far edge is left out. The rect {140, 400,
        // 800, 800} becomes x 70 to 469 and y 200 to 599, which is 400 x 400 pixels.
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y) {
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                ++total;
                hit += test::ColorDistance(shot.Pixel(x, y), color) < 0.5f;
            }
        }
        // A rect that covers no whole pixel gives 0 instead of a division by zero.
        return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0.0f;
    }
    // The pixel at a point given as a fraction of a canvas rect.
    static Color At(const Screenshot& shot, const UiRect& r, Vec2 fraction) {
        // Fractions may go past 1 to sample beside the rect: 1.05 of an 800 wide rect at x 140 is
        // canvas x 980, window x 490.
        const Vec2 w =
            painter().Mapping().CanvasToWindow({r.x + r.width * fraction.x, r.y + r.height * fraction.y});
        return shot.Pixel(static_cast<int>(w.x), static_cast<int>(w.y));
    }
    // Pixels brighter than the threshold, inside or outside a canvas rect.
    static void CountInk(const Screenshot& shot, const UiRect& canvasRect, float threshold, int& inside,
                         int& outside) {
        const CanvasMapping& m = painter().Mapping();
        const Vec2 a = m.CanvasToWindow({canvasRect.x, canvasRect.y});
        const Vec2 b = m.CanvasToWindow({canvasRect.Right(), canvasRect.Bottom()});
        // The limit is in byte steps and a pixel must exceed it: 0.2 gives 51, so ink starts at
        // 52.
        const auto limit = static_cast<uint8_t>(threshold * 255.0f);
        const uint8_t* p = shot.Rgba().data();
        inside = outside = 0;
        for (int y = 0; y < shot.Height(); ++y) {
            for (int x = 0; x < shot.Width(); ++x, p += 4) {
                if (std::max({p[0], p[1], p[2]}) <= limit) continue;
                // The pixel's centre decides its side, and the far edges are exclusive, so a pixel
                // is counted once, either inside or outside.
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                (cx >= a.x && cx < b.x && cy >= a.y && cy < b.y ? inside : outside)++;
            }
        }
    }

    static RenderTestContext* context_;
};
RenderTestContext* RenderUiPainter::context_ = nullptr;

// One fill shape with its expected result. The filled point is not looked at when the coverage is
// 0, so such a case can leave it out.
struct FillCase {
    const char* name;
    UiShape shape;
    float coverage;
    Vec2 filled;  // a point that shows the colour, as fractions of the rect
    Vec2 empty;   // one that does not
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class RenderUiFill : public RenderUiPainter, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RenderUiFill, CoversTheFilledShareOfItsRect) {
    const FillCase& c = GetParam();
    const Color bar{0.2f, 0.9f, 0.3f};
    const UiRect rect{140, 400, 800, 800};
    painter().DrawRect(rect, bar, c.shape);
    const Screenshot shot = Finish();
    EXPECT_NEAR(Coverage(shot, rect, bar), c.coverage, 0.02f) << c.name;
    if (c.coverage > 0.0f) {
        EXPECT_TRUE(ColorNear(At(shot, rect, c.filled), bar, 0.02f)) << c.name;
    }
    EXPECT_TRUE(ColorNear(At(shot, rect, c.empty), kBackground, 0.02f)) << c.name;
}

// The rounded case works out as 200^2 / 800^2 = 0.0625, times 4 - pi, so about 0.946 of the rect
// stays filled. Its empty point lies 16 units from both edges, about 260 from the corner's arc
// centre and so beyond the radius of 200. The case names become part of the test names, where
// gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderUiFill,
    ::testing::Values(
        FillCase{"plain", {}, 1.0f, {0.5f, 0.5f}, {1.05f, 0.5f}},
        FillCase{"horizontal_half", {0, FillMethod::Horizontal, 0.5f}, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        FillCase{"horizontal_empty", {0, FillMethod::Horizontal, 0.0f}, 0.0f, {}, {0.1f, 0.5f}},
        FillCase{"vertical_half_from_the_bottom",
                 {0, FillMethod::Vertical, 0.5f},
                 0.5f,
                 {0.5f, 0.75f},
                 {0.5f, 0.25f}},
        // Clockwise from twelve o'clock: a quarter is the top-right quadrant.
        FillCase{"radial_quarter", {0, FillMethod::Radial360, 0.25f}, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        FillCase{"radial_quarter_not_below",
                 {0, FillMethod::Radial360, 0.25f},
                 0.25f,
                 {0.6f, 0.1f},
                 {0.75f, 0.75f}},
        FillCase{"radial_three_quarters",
                 {0, FillMethod::Radial360, 0.75f},
                 0.75f,
                 {0.25f, 0.75f},
                 {0.25f, 0.25f}},
        // Corners of radius 200 cut (4 - pi) * 200^2 out of 800 x 800.
        FillCase{"rounded_corners",
                 {200, FillMethod::None, 1.0f},
                 1.0f - (4.0f - kPi) * 0.0625f,
                 {0.5f, 0.02f},
                 {0.02f, 0.02f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderUiPainter, TextPutsItsGlyphsInsideItsRectInItsColour) {
    const UiRect rect{100, 600, 880, 500};
    TextStyle style;
    style.size = 90;
    style.color = Color{1, 0.85f, 0};
    style.alignX = TextAlignX::Centre;
    style.alignY = TextAlignY::Middle;
    const TextLayout::Result r = painter().DrawText("Tap to jump higher and higher", rect, style);
    EXPECT_GT(r.lines, 1);  // the rect is too narrow for one line
    const Screenshot shot = Finish();
    int inside = 0, outside = 0;
    // The low threshold makes even faint edge pixels count, so the check for no ink outside is a
    // strict one.
    CountInk(shot, rect, 0.2f, inside, outside);
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(outside, 0);
    // Solid glyph strokes show the text colour itself.
    int solid = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            solid += test::ColorDistance(shot.Pixel(x, y), style.color) < 0.05f;
    EXPECT_GT(solid, 500);
}

TEST_F(RenderUiPainter, BoldTextInksMoreThanRegular) {
    const UiRect rect{0, 100, 1080, 200};
    int ink[2] = {};
    for (bool bold : {false, true}) {
        // Each weight needs a freshly blackened frame, since Finish has closed the one before and
        // its glyphs would add to the count.
        SetUp();
        TextStyle style;
        style.size = 80;
        style.bold = bold;
        painter().DrawText("SOMERSAULT", rect, style);
        int outside = 0;
        // The bool serves as the index: regular ink goes to ink[0], bold to ink[1].
        CountInk(Finish(), rect, 0.5f, ink[bold], outside);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_GT(ink[0], 500);
    EXPECT_GT(ink[1], ink[0] * 1.15f);
}

TEST_F(RenderUiPainter, DrawsInPaintersOrderInOneDrawCall) {
    const UiRect rect{200, 200, 400, 400};
    painter().DrawRect(rect, Color{1, 0, 0});
    TextStyle regular, bold;
    bold.bold = true;
    painter().DrawText("12", {0, 0, 300, 100}, regular);
    painter().DrawRect(rect, Color{0, 0, 1});  // covers the red one
    painter().DrawText("34", {0, 100, 300, 100}, bold);
    painter().DrawRect({0, 1000, 100, 100}, Color{1, 1, 1});
    const Screenshot shot = Finish();
    // Shapes and both fonts go in one call; later quads still cover earlier ones.
    EXPECT_EQ(painter().Stats().drawCalls, 1);
    EXPECT_EQ(painter().Stats().instances, 8);  // background, 3 rects, 4 digits
    EXPECT_TRUE(ColorNear(At(shot, rect, {0.5f, 0.5f}), Color{0, 0, 1}, 0.01f));
}

// A landscape window: the portrait canvas sits in the middle with bars left and right.
class RenderUiLetterbox : public RenderUiPainter {
 protected:
    static void SetUpTestSuite() { context_ = new RenderTestContext(960, 540); }
    // Does not open a painter frame, unlike the base, because the test has to render the scene
    // before the painter begins.
    void SetUp() override {
        ASSERT_NE(context_->window, nullptr);
        ASSERT_TRUE(context_->ready);
    }
};

TEST_F(RenderUiLetterbox, ScalesTheCanvasIntoTheMiddleOfAWideWindow) {
    RenderFrame frame;
    // One grey for the whole sky gives the side bars a known colour, as the painter draws only on
    // the canvas between them.
    frame.settings.skyTopColor = frame.settings.skyBottomColor = Color{0.3f, 0.3f, 0.3f};
    context_->renderer->Render(frame, 960, 540);
    painter().Begin(960, 540);
    painter().DrawRect({0, 0, 1080, 1920}, Color::White());
    painter().DrawRect({0, 0, 100, 100}, Color{1, 0, 0});
    painter().DrawRect({980, 1820, 100, 100}, Color{0, 0, 1});
    painter().End();
    const Screenshot shot = Screenshot::Capture(960, 540);
    // 540 / 1920 of the canvas: 303.75 pixels wide, starting at 328.125.
    const Color bar{0.3f, 0.3f, 0.3f};
    // The canvas ends at 328.125 + 303.75 = 631.875, so x 320 and 640 fall in the bars while 335
    // and 625 fall on the canvas.
    EXPECT_TRUE(ColorNear(shot.Pixel(320, 270), bar, 0.01f));
    EXPECT_TRUE(ColorNear(shot.Pixel(640, 270), bar, 0.01f));
    EXPECT_TRUE(ColorNear(shot.Pixel(335, 270), Color::White(), 0.01f));
    EXPECT_TRUE(ColorNear(shot.Pixel(625, 270), Color::White(), 0.01f));
    // A 100 unit square is 28.125 pixels wide here. The red one spans x 328.125 to 356.25 and the
    // blue one x 603.75 to 631.875, y 511.875 to 540.
    EXPECT_TRUE(ColorNear(shot.Pixel(335, 10), Color{1, 0, 0}, 0.01f));   // canvas top-left
    EXPECT_TRUE(ColorNear(shot.Pixel(625, 530), Color{0, 0, 1}, 0.01f));  // canvas bottom-right
}

}  // namespace
}  // namespace ss
