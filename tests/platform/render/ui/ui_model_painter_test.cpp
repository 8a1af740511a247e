// The UI model as the player sees it: fills, texts, widget states, the caret, scaled and turned
// widgets, and the canvas letterboxed into windows of other shapes with pointers still landing
// on what is drawn under them.
#include "platform/render/ui/ui_model_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/scene_screenshot.h"

namespace ss {
namespace {

using test::ColorNear;
using test::SceneScreenshot;

// Where the fixture puts its widgets, canvas units, y down.
constexpr UiRect kBar{140, 100, 800, 100};
constexpr UiRect kRing{240, 300, 600, 600};
constexpr UiRect kLabel{90, 1000, 900, 300};
constexpr UiRect kField{140, 1400, 800, 150};
constexpr UiRect kButton{140, 1650, 800, 200};
// Pixels are matched against this value, so it has to stay in step with the button's colour in the
// loaded scene.
constexpr Color kButtonColour{0.2f, 0.4f, 1.0f};

// Turns fractions of a rect into a canvas point: {0.25, 0.5} of kBar is (140 + 200, 100 + 50) =
// (340, 150). Fractions above 1 are allowed and land outside the rect.
Vec2 PointIn(const UiRect& r, Vec2 fraction) {
    return {r.x + r.width * fraction.x, r.y + r.height * fraction.y};
}

// Loads a fresh widget scene for each test. A test changes the widgets and queues pointer events
// first, then calls Run, which draws the scene and returns the picture; a change made after Run
// shows up in the next picture.
class UiScreenshot : public SceneScreenshot {
 protected:
    void SetUp() override {
        SceneScreenshot::SetUp();
        Load("ui_widgets");
    }
    // Leaves only these widgets on screen.
    void Only(std::initializer_list<const char*> names) {
        // Goes through the canvas's direct children and switches each on or off by name. A name
        // that matches no child is not reported: it simply leaves that widget out of the picture.
        for (Object* o : Find("Canvas").Children()) {
            bool keep = false;
            for (const char* n : names) keep = keep || o->Name() == n;
            o->SetActive(keep);
        }
    }
    // A press (and optionally the release) at a window pixel, delivered by the next frame.
    void Press(Vec2 pixel, bool release) {
        // With release set, both events are queued before the next Run, so the click is complete
        // by the time that picture is taken.
        Input::QueuePointer(PointerPhase::Down, pixel);
        if (release) Input::QueuePointer(PointerPhase::Up, pixel);
    }
    // Uses the mapping of the moment, so a test that resizes the window must do so before asking
    // for pixels.
    Vec2 PixelOfCanvas(Vec2 canvasPoint) const { return Mapping().CanvasToWindow(canvasPoint); }
};

// Amount and coverage are separate because FM::None ignores the amount: 0.1 still covers the whole
// rect. The meaning of origin depends on the method: for Horizontal 0 is the left and 1 the right,
// for Vertical 0 is the bottom, and for Radial360 0 is the bottom and 2 the top.
struct FillCase {
    const char* name;
    const char* widget;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount, coverage;
    Vec2 filled, empty;  // fractions of the widget's rect
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

// The screenshot fixture is already a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class UiFill : public UiScreenshot, public ::testing::WithParamInterface<FillCase> {};

TEST_P(UiFill, CoversTheFilledShareOfItsRectFromItsOrigin) {
    const FillCase& c = GetParam();
    Only({c.widget});
    auto* image = Find(std::string("Canvas/") + c.widget).GetComponent<Image>();
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->SetFillAmount(c.amount);
    // Any widget other than BarH is measured against kRing, so a case for a third widget needs its
    // rect added here.
    const UiRect& rect = std::string(c.widget) == "BarH" ? kBar : kRing;
    const Screenshot shot = Run();
    // Read from the image itself, so the fill cases keep working if the scene's colours change.
    const Color colour = image->color;
    // Coverage alone would accept the wrong half, so the two probes below also check which side is
    // filled. The 0.03 leaves room for pixels along the fill's edge.
    EXPECT_NEAR(Coverage(shot, rect, colour), c.coverage, 0.03f) << c.name;
    // An empty bar has no filled point to look at; its case leaves that field at {}, the rect's
    // corner.
    if (c.coverage > 0.0f) {
        EXPECT_TRUE(ColorNear(AtCanvas(shot, PointIn(rect, c.filled)), colour, 0.02f)) << c.name;
    }
    EXPECT_TRUE(ColorNear(AtCanvas(shot, PointIn(rect, c.empty)), Color::Black(), 0.02f)) << c.name;
}

using FM = Image::FillMethod;
// The probes sit in the middle of the part they stand for: a quarter clockwise from the top of
// kRing is looked for at {0.75, 0.25}, canvas (690, 450). The unfilled image has no empty part
// inside, so its second probe is at {1.05, 0.5}, x = 240 + 630 = 870, 30 units beyond the right
// edge.
INSTANTIATE_TEST_SUITE_P(
    Render, UiFill,
    ::testing::Values(FillCase{"bar_half_from_the_left",
                               "BarH",
                               FM::Horizontal,
                               0,
                               true,
                               0.5f,
                               0.5f,
                               {0.25f, 0.5f},
                               {0.75f, 0.5f}},
                      FillCase{"bar_half_from_the_right",
                               "BarH",
                               FM::Horizontal,
                               1,
                               true,
                               0.5f,
                               0.5f,
                               {0.75f, 0.5f},
                               {0.25f, 0.5f}},
                      FillCase{"bar_empty", "BarH", FM::Horizontal, 0, true, 0.0f, 0.0f, {}, {0.05f, 0.5f}},
                      FillCase{"vertical_half_from_the_bottom",
                               "Ring",
                               FM::Vertical,
                               0,
                               true,
                               0.5f,
                               0.5f,
                               {0.5f, 0.75f},
                               {0.5f, 0.25f}},
                      // Clockwise from twelve o'clock a quarter is the top-right quadrant...
                      FillCase{"radial_quarter_from_the_top",
                               "Ring",
                               FM::Radial360,
                               2,
                               true,
                               0.25f,
                               0.25f,
                               {0.75f, 0.25f},
                               {0.25f, 0.25f}},
                      // ... from six o'clock the bottom-left one, and the other way round the top-left one.
                      FillCase{"radial_quarter_from_the_bottom",
                               "Ring",
                               FM::Radial360,
                               0,
                               true,
                               0.25f,
                               0.25f,
                               {0.25f, 0.75f},
                               {0.75f, 0.75f}},
                      FillCase{"radial_quarter_anticlockwise",
                               "Ring",
                               FM::Radial360,
                               2,
                               false,
                               0.25f,
                               0.25f,
                               {0.25f, 0.25f},
                               {0.75f, 0.25f}},
                      FillCase{"no_fill_whatever_the_amount",
                               "Ring",
                               FM::None,
                               0,
                               true,
                               0.1f,
                               1.0f,
                               {0.5f, 0.5f},
                               {1.05f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScreenshot, TextPutsGlyphPixelsInsideItsRectInItsColour) {
    Only({"Label"});
    const Screenshot shot = Run();
    const Color yellow{1, 0.85f, 0};
    // The wide tolerance of 0.35 also counts the softened edges of the strokes, whose yellow is
    // mixed with the black behind.
    const float inside = Coverage(shot, kLabel, yellow, 0.35f);
    EXPECT_GT(inside, 0.01f);  // strokes, not a filled box
    EXPECT_LT(inside, 0.5f);
    // The rect's corners in window pixels. The loops below skip what lies between them and count
    // text-coloured pixels in the rest of the picture, so a single letter spilling over fails the
    // test.
    const Vec2 a = PixelOfCanvas({kLabel.x, kLabel.y}), b = PixelOfCanvas({kLabel.Right(), kLabel.Bottom()});
    int outside = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (x < static_cast<int>(a.x) || x >= static_cast<int>(b.x) || y < static_cast<int>(a.y) ||
                y >= static_cast<int>(b.y))
                outside += test::ColorDistance(shot.Pixel(x, y), yellow) <= 0.35f;
    EXPECT_EQ(outside, 0);
    // Another text, another look: the label's pixels follow its text.
    Find("Canvas/Label").GetComponent<Text>()->SetText("");
    // Counted over the whole picture: with an empty text no glyph from the earlier frame may
    // remain.
    EXPECT_EQ(CountColour(Run(), yellow, 0.35f), 0);
}

struct LookCase {
    const char* name;
    bool held, interactable, groupHalf;
    Color expected;  // over the black sky
    friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

class UiButtonLook : public UiScreenshot, public ::testing::WithParamInterface<LookCase> {};

// The state is set up before the single Run, so the picture shows the button as the painter sees
// it in that same frame.
TEST_P(UiButtonLook, ShowsWhetherItIsHeldOrUnusable) {
    const LookCase& c = GetParam();
    Only({"Button"});
    Object& button = Find("Canvas/Button");
    button.GetComponent<Button>()->interactable = c.interactable;
    if (c.groupHalf) button.AddComponent<CanvasGroup>()->alpha = 0.5f;
    // No release is queued, so the button is still held when the picture is taken.
    if (c.held) Press(PixelOfCanvas(kButton.Centre()), false);
    const Screenshot shot = Run();
    EXPECT_TRUE(ColorNear(AtCanvas(shot, kButton.Centre()), c.expected, 0.02f)) << c.name;
}

// The sky is black, so drawing with alpha a leaves a times the colour, and shade and alpha can
// simply be multiplied. Faded by half, {0.2, 0.4, 1} becomes {0.1, 0.2, 0.5}.
INSTANTIATE_TEST_SUITE_P(
    Render, UiButtonLook,
    ::testing::Values(LookCase{"normal", false, true, false, kButtonColour},
                      LookCase{"held", true, true, false, kButtonColour* UiModelPainter::kPressedShade},
                      // Dimmed and half see-through over the black sky.
                      LookCase{
                          "not_interactable", false, false, false,
                          kButtonColour*(UiModelPainter::kDisabledShade* UiModelPainter::kDisabledAlpha)},
                      LookCase{"faded_by_its_group", false, true, true, kButtonColour * 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiScreenshot, FocusedFieldShowsABlinkingCaretThatMovesWithTheText) {
    Only({"Field"});
    // The rightmost column of the field showing anything bright: the caret while it is shown.
    const auto rightmostInk = [&](const Screenshot& shot) {
        const Vec2 a = PixelOfCanvas({kField.x, kField.y}),
                   b = PixelOfCanvas({kField.Right(), kField.Bottom()});
        // Stays -1 when no pixel is bright enough, which tells a field without caret or text from
        // one with ink in its first columns.
        int right = -1;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (shot.Pixel(x, y).r > 0.6f) right = std::max(right, x);
        return right;
    };
    // This also shows that the field's own background stays below the 0.6 threshold; otherwise the
    // later columns would measure the box and not the caret.
    EXPECT_EQ(rightmostInk(Run()), -1);  // not focused: no caret
    // A full click, as a player would give the field focus.
    Press(PixelOfCanvas(kField.Centre()), true);
    Screenshot shot = Run();
    auto* field = Find("Canvas/Field").GetComponent<InputField>();
    ASSERT_TRUE(field->IsFocused());
    // Where the caret stands in an empty field, the starting point for both comparisons below.
    const int empty = rightmostInk(shot);
    EXPECT_GT(empty, 0);
    field->InsertText("Ayla");
    shot = Run();
    const int typed = rightmostInk(shot);
    // The 10 pixels make sure the caret moved by a word's width and not by a rounding step.
    EXPECT_GT(typed, empty + 10);  // after the word
    // Half a blink later only the letters are left, and they end before where the caret was.
    shot = Run(UiModelPainter::kCaretBlinkSeconds);
    // Ink beyond the empty caret's column proves the letters are still drawn; ink ending before
    // the typed caret's column proves the caret itself is off.
    EXPECT_GT(rightmostInk(shot), empty);
    EXPECT_LT(rightmostInk(shot), typed);
}

struct PlacementCase {
    const char* name;
    Vec3 scale, euler;
    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
};

class UiPlacement : public UiScreenshot, public ::testing::WithParamInterface<PlacementCase> {};

// Compares the painter with the model: the expected rect comes from RectTransform, the drawn one
// from the pixels, and no case carries hand-written coordinates.
TEST_P(UiPlacement, ScaledAndTurnedWidgetsAreDrawnWhereTheModelPutsThem) {
    const PlacementCase& c = GetParam();
    Only({"Button"});
    Object& button = Find("Canvas/Button");
    auto* rt = button.GetComponent<RectTransform>();
    // With the pivot in the middle, scaling and turning work around the button's centre.
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {540, 960};  // the middle of the canvas
    button.GetTransform().SetLocalScale(c.scale);
    button.GetTransform().SetLocalEulerAngles(c.euler);
    // Read after scale and angles are set, because the rect has to include them: a quarter turn
    // makes the 800 by 200 button 200 wide and 800 high.
    const Rect r = RectTransform::CanvasRectOf(button);
    const UiRect drawn{r.x, r.y, r.width, r.height};
    const Screenshot shot = Run();
    // Drawn in 4 units from each side, so that blended edge pixels do not lower the share.
    EXPECT_GT(Coverage(shot, {drawn.x + 4, drawn.y + 4, drawn.width - 8, drawn.height - 8}, kButtonColour),
              0.97f)
        << c.name;
    // Nothing else is drawn: all the button's pixels lie in that rect.
    const float area = (drawn.width * Mapping().Scale()) * (drawn.height * Mapping().Scale());
    // The coverage check alone would pass if the button were painted too large. At a mapping scale
    // of 0.5 the 800 by 200 button should give 400 * 100 = 40000 pixels, give or take 3200.
    EXPECT_NEAR(static_cast<float>(CountColour(shot, kButtonColour)), area, area * 0.08f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Render, UiPlacement,
                         ::testing::Values(PlacementCase{"as_laid_out", {1, 1, 1}, {}},
                                           PlacementCase{"half_size", {0.5f, 0.5f, 1}, {}},
                                           // A quarter turn clockwise stands the bar up below its pivot.
                                           PlacementCase{"quarter_turn", {1, 1, 1}, {0, 0, -90}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowCase {
    const char* name;
    int width, height;
    float scale;  // window pixels per canvas unit
    Vec2 offset;  // the canvas's top-left corner in the window
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class UiWindowMapping : public UiScreenshot, public ::testing::WithParamInterface<WindowCase> {
 protected:
    // Puts the standard window size back before the base class cleans up, so a case's odd size
    // cannot carry over into the next test.
    void TearDown() override {
        Resize(kWidth, kHeight);
        UiScreenshot::TearDown();
    }
};

TEST_P(UiWindowMapping, PointersLandOnWhatIsDrawnUnderThem) {
    const WindowCase& c = GetParam();
    // Comes first, since the mapping checks, the picture and the pointer positions all depend on
    // the window's size.
    Resize(c.width, c.height);
    Only({"Button"});
    EXPECT_NEAR(Mapping().Scale(), c.scale, 1e-4f);
    EXPECT_NEAR(Mapping().Offset().x, c.offset.x, 1e-3f);
    EXPECT_NEAR(Mapping().Offset().y, c.offset.y, 1e-3f);
    const Screenshot shot = Run();
    // Find the button in the picture, then press its middle as a player would.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (test::ColorDistance(shot.Pixel(x, y), kButtonColour) < 0.05f)
                sx += x + 0.5, sy += y + 0.5, ++n;
    // Also guards the division by n just below.
    ASSERT_GT(n, 0);
    // The mean of the pixel centres. The added 0.5 matters: columns 10 and 11 average to 11.0, the
    // true middle of the pair, where bare indices would give 10.5.
    const Vec2 seen{static_cast<float>(sx / n), static_cast<float>(sy / n)};
    // The button's centre is canvas (540, 1750). At quarter size that is window (135, 437.5); in
    // the square window the bar moves it to (240, 437.5).
    const Vec2 expected = EventSystem::CanvasToScreen(kButton.Centre());
    EXPECT_NEAR(seen.x, expected.x, 1.0f);
    EXPECT_NEAR(seen.y, expected.y, 1.0f);
    const Vec2 canvas = EventSystem::ScreenToCanvas(seen);
    // Two window pixels expressed in canvas units: at scale 0.25 that is 8 units.
    EXPECT_NEAR(canvas.x, kButton.Centre().x, 2.0f / c.scale);
    EXPECT_NEAR(canvas.y, kButton.Centre().y, 2.0f / c.scale);
    // Pressed without a release, because IsPressed is asked after the frame that delivers it.
    Press(seen, false);
    Run();
    EXPECT_TRUE(Find("Canvas/Button").GetComponent<Button>()->IsPressed());
    // Let go before the bar checks: a held button is drawn in its pressed shade and would not
    // match kButtonColour in the cut picture.
    Input::QueuePointer(PointerPhase::Up, seen);
    Run();
    // On a bar there is no canvas, so nothing to press, and nothing drawn.
    if (c.offset.x > 0) {
        // The middle of the left bar at the height of the button's centre, (52.5, 437.5) in the
        // square window. Being level with the button, it would hit or show the button if the
        // canvas edge did not stop it.
        const Vec2 bar{c.offset.x * 0.5f, kButton.Centre().y * c.scale + c.offset.y};
        EXPECT_EQ(world().GetSystem<EventSystem>().Raycast(bar), nullptr);
        // A widget pushed half off the canvas is cut at its edge.
        Find("Canvas/Button").GetComponent<RectTransform>()->anchoredPosition.x = -400;
        const Screenshot cut = Run();
        EXPECT_TRUE(
            ColorNear(cut.Pixel(static_cast<int>(bar.x), static_cast<int>(bar.y)), Color::Black(), 0.02f));
        // Two pixels inside the canvas edge, on the same row, the button must still be visible.
        // Without this probe a button that had vanished altogether would pass the black check.
        EXPECT_TRUE(ColorNear(cut.Pixel(static_cast<int>(c.offset.x) + 2, static_cast<int>(bar.y)),
                              kButtonColour, 0.02f));
    }
}

// The smaller of the two ratios sets the scale. For 480 by 480 these are 480 / 1080 = 0.44 and 480
// / 1920 = 0.25, so the canvas is 270 pixels wide and each bar (480 - 270) / 2 = 105.
INSTANTIATE_TEST_SUITE_P(Render, UiWindowMapping,
                         ::testing::Values(WindowCase{"quarter_size", 270, 480, 0.25f, {0, 0}},
                                           WindowCase{"half_size", 540, 960, 0.5f, {0, 0}},
                                           // Square: the canvas keeps its shape, bars left and right.
                                           WindowCase{"letterboxed", 480, 480, 0.25f, {105, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ss
