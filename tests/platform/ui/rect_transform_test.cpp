/*
 * Builds small trees of RectTransforms under a canvas and compares the rectangles they report with
 * values worked out by hand. Anchors, pivot, offset and size are given in the parent's y-up space,
 * and the object's scale and Z turn then act about the pivot. Results come out in canvas units
 * with y down. Later tests carry this through nested parents, check points against a turned rect
 * and use a canvas with another reference resolution.
 */
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

// Compares field by field within a thousandth of a unit, since scales and turns go through float
// arithmetic that need not land on exact values.
void ExpectRectNear(Rect expected, Rect actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    EXPECT_NEAR(expected.width, actual.width, 1e-3f);
    EXPECT_NEAR(expected.height, actual.height, 1e-3f);
}

struct LayoutCase {
    const char* what;
    // sizeDelta is added to the span between the anchors. With equal anchors it is the size
    // itself; stretched over the full width, -40 gives 1080 - 40 = 1040.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec3 scale;
    float turnZ;
    // For a turned rect this is the upright box around it: 200 x 100 turned by 90 degrees gives
    // 100 x 200.
    Rect expected;  // canvas coordinates: top-left corner, y down
};

using UiRectLayout = UiFixture;

// Layout values run y up from the parent's bottom-left; results run y down from the top-left.
TEST_F(UiRectLayout, PlacesRectsOnTheCanvasFromAnchorsPivotAndOffsets) {
    // "offset up-right" puts the pivot at (540 + 100, 960 + 200) = (640, 1160) with y up. Half the
    // size to the left and above gives left 540 and top 1210, which is 1920 - 1210 = 710 with y
    // down. In the rows scaled about a corner, that corner keeps its place and the rect grows away
    // from it.
    const LayoutCase cases[] = {
        {"centred point",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {1, 1, 1},
         0,
         {440, 910, 200, 100}},
        {"offset up-right",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 200},
         {200, 100},
         {1, 1, 1},
         0,
         {540, 710, 200, 100}},
        {"stretched inset",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-40, -60},
         {1, 1, 1},
         0,
         {20, 30, 1040, 1860}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {1, 1, 1}, 0, {10, 20, 100, 50}},
        {"bottom-right corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {100, 50},
         {1, 1, 1},
         0,
         {970, 1860, 100, 50}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 150}, {1, 1, 1}, 0, {0, 0, 1080, 150}},
        {"pivot at bottom-left",
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {200, 100},
         {1, 1, 1},
         0,
         {540, 860, 200, 100}},
        {"scaled about centre",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 100},
         {2, 2, 1},
         0,
         {440, 860, 200, 200}},
        {"scaled about top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {100, 50},
         {2, 2, 1},
         0,
         {10, 10, 200, 100}},
        {"scaled to nothing",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 100},
         {0, 0, 1},
         0,
         {540, 960, 0, 0}},
        {"quarter turn",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {1, 1, 1},
         90,
         {490, 860, 100, 200}},
    };
    Object& canvas = MakeCanvas();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects of earlier rows stay under the same canvas; a rect follows from its parent and
        // its own fields, so siblings do not shift it.
        Object& o = world().CreateObject(c.what, &canvas);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        o.GetTransform().SetLocalScale(c.scale);
        o.GetTransform().SetLocalEulerAngles({0, 0, c.turnZ});
        ExpectRectNear(c.expected, rt->CanvasRect());
    }
}

TEST_F(UiRectLayout, NestedRectsFollowTheirParentsSizeScaleAndTurn) {
    Object& canvas = MakeCanvas();
    Object& panel = world().CreateObject("Panel", &canvas);
    auto* p = panel.AddComponent<RectTransform>();
    p->anchorMin = {0, 0};
    p->anchorMax = {1, 1};
    p->sizeDelta = {-200, -200};  // (100, 100) to (980, 1820)

    Object& bar = world().CreateObject("Bar", &panel);
    auto* b = bar.AddComponent<RectTransform>();
    // Both anchors sit at the middle of the panel's bottom edge, y = 1820 on the canvas. The bar's
    // bottom is 50 above that at 1770, its top at 1670, and its left edge at 540 - 100 = 440.
    b->anchorMin = b->anchorMax = {0.5f, 0};
    b->pivot = {0.5f, 0};
    b->anchoredPosition = {0, 50};
    b->sizeDelta = {200, 100};

    Object& fill = world().CreateObject("Fill", &bar);
    auto* f = fill.AddComponent<RectTransform>();
    f->anchorMin = {0, 0};
    f->anchorMax = {1, 1};
    // Stretched over the bar and 20 smaller each way, which with a centred pivot leaves a margin
    // of 10 on each side.
    f->sizeDelta = {-20, -20};

    Object& bare = world().CreateObject("Bare", &bar);  // no RectTransform: fills its parent

    ExpectRectNear({100, 100, 880, 1720}, p->CanvasRect());
    ExpectRectNear({440, 1670, 200, 100}, b->CanvasRect());
    ExpectRectNear({450, 1680, 180, 80}, f->CanvasRect());
    ExpectRectNear({440, 1670, 200, 100}, RectTransform::CanvasRectOf(bare));

    // Halving the panel about its centre (540, 960) pulls the bar in towards it.
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // Distances from (540, 960) halve: left goes from 440 to 540 - 50 = 490, top from 1670 to 960
    // + 355 = 1315. The size halves too.
    ExpectRectNear({490, 1315, 100, 50}, b->CanvasRect());
    ExpectRectNear({495, 1320, 90, 40}, f->CanvasRect());
}

TEST_F(UiRectLayout, PositiveTurnIsCounterClockwiseOnScreen) {
    Object& canvas = MakeCanvas();
    Object& dial = world().CreateObject("Dial", &canvas);
    dial.AddComponent<RectTransform>();  // centred on (540, 960), turning about its centre
    Object& hand = world().CreateObject("Hand", &dial);
    auto* h = hand.AddComponent<RectTransform>();
    h->anchoredPosition = {100, 0};  // right of the dial's centre
    h->sizeDelta = {10, 10};

    dial.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // The turn takes the hand's offset from (100, 0) to (0, 100) with y up, so its centre lands at
    // 960 - 100 = 860 on the canvas.
    const Vec2 c = h->CanvasCenter();
    EXPECT_NEAR(540, c.x, 1e-3f);
    EXPECT_NEAR(860, c.y, 1e-3f);  // above the centre: up the screen
}

TEST_F(UiRectLayout, ContainsPointsInsideTheTurnedRectOnly) {
    Object& canvas = MakeCanvas();
    Object& o = world().CreateObject("Long", &canvas);
    o.AddComponent<RectTransform>()->sizeDelta = {400, 50};  // centred, wide and flat
    o.GetTransform().SetLocalEulerAngles({0, 0, 45});
    // Along the turned diagonal it is hit; at the corner of its bounding box it is not.
    EXPECT_TRUE(RectTransform::ContainsCanvasPoint(o, {540 + 100, 960 - 100}));
    // Both points are about 141 from the centre. The first lies along the rect, within its half
    // length of 200; this one lies across it, far beyond the half height of 25, though still
    // inside the bounding box, which reaches about 159 each way.
    EXPECT_FALSE(RectTransform::ContainsCanvasPoint(o, {540 + 100, 960 + 100}));
    o.GetTransform().SetLocalScale({0, 0, 1});
    // A rect scaled to zero covers no area, so not even its own centre counts as a hit.
    EXPECT_FALSE(RectTransform::ContainsCanvasPoint(o, {540, 960}));
}

TEST_F(UiRectLayout, CanvasOfOtherReferenceResolutionLaysOutInItsOwnUnits) {
    Object& canvas = world().CreateObject("Small");
    canvas.AddComponent<Canvas>()->referenceResolution = {720, 1280};
    Object& full = world().CreateObject("Full", &canvas);
    auto* rt = full.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    // The screen is still 1080 x 1920; the rect is measured in the canvas's reference units, not
    // in pixels.
    ExpectRectNear({0, 0, 720, 1280}, rt->CanvasRect());
}

}  // namespace
}  // namespace ss::test
