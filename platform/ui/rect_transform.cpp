/*
 * Works out where a UI object lands by recursing up the parent chain to a root canvas and
 * composing one affine map per level on the way back. That walk runs entirely with y up;
 * PlacementOf turns the result into y-down canvas space in one final step, and the bounds, centre
 * and hit queries all start from it. Nothing is cached, so each query repeats the walk.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas.h"

namespace ss {

SS_REGISTER(RectTransform, Component) {
    c.Field("anchorMin", &RectTransform::anchorMin);
    c.Field("anchorMax", &RectTransform::anchorMax);
    c.Field("pivot", &RectTransform::pivot);
    c.Field("anchoredPosition", &RectTransform::anchoredPosition);
    c.Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {

// Placement in the root's layout space (origin at the root's bottom-left corner, y up).
struct LayoutPlacement {
    Rect local;
    Affine2 toRoot;
    float rootHeight = 0;
};

// The rect is centred on the origin and the translation moves its bottom-left corner to (0, 0).
// For 800 x 600 the rect starts at (-400, -300) and is shifted by (400, 300).
LayoutPlacement RootPlacement(Vec2 size) {
    return {Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y), Affine2::Translation(size * 0.5f), size.y};
}

LayoutPlacement Place(const Object& o) {
    const Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas && canvas->IsRoot()) return RootPlacement(canvas->referenceResolution);
    LayoutPlacement parent = o.Parent() ? Place(*o.Parent()) : RootPlacement(CanvasScaler::kDesignResolution);

    // Without a RectTransform an object fills its parent: stretched anchors, no offsets.
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, anchoredPosition, sizeDelta;
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        anchoredPosition = rt->anchoredPosition;
        sizeDelta = rt->sizeDelta;
    }
    const Vec2 parentMin = parent.local.Min();
    const Vec2 parentSize = parent.local.Size();
    const Vec2 lo = parentMin + Scale(parentSize, anchorMin);
    const Vec2 hi = parentMin + Scale(parentSize, anchorMax);
    // With a parent spanning x -100 to 100, anchors 0 to 1 and a sizeDelta of -40, the width is
    // 200 - 40 = 160 and a pivot of 0.5 sits at x 0.
    const Vec2 size = hi - lo + sizeDelta;
    const Vec2 pivotAt = lo + Scale(hi - lo, pivot) + anchoredPosition;

    // Scale, then turn, about the pivot. Turns out of the screen plane flatten onto it.
    const Transform& t = o.GetTransform();
    const Vec3 s = t.LocalScale();
    const Vec3 xAxis = t.LocalRotation() * Vec3(s.x, 0, 0);
    const Vec3 yAxis = t.LocalRotation() * Vec3(0, s.y, 0);
    const Affine2 local{xAxis.x, xAxis.y, yAxis.x, yAxis.y, pivotAt.x, pivotAt.y};

    // The rect is stored relative to the pivot, so the local map's scale and rotation about the
    // origin act about the pivot.
    return {Rect(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y), parent.toRoot * local,
            parent.rootHeight};
}

}  // namespace

RectTransform::Placement RectTransform::PlacementOf(const Object& object) {
    LayoutPlacement p = Place(object);
    // Maps y to rootHeight - y: at height 600, layout y 0 becomes 600 and 600 becomes 0.
    const Affine2 flip{1, 0, 0, -1, 0, p.rootHeight};  // layout (y up) -> canvas (y down)
    return {p.local, flip * p.toRoot};
}

Rect RectTransform::CanvasRectOf(const Object& object) {
    Placement p = PlacementOf(object);
    const Vec2 lo = p.local.Min(), hi = p.local.Max();
    const Vec2 corners[4] = {p.toCanvas.Apply(lo), p.toCanvas.Apply({hi.x, lo.y}), p.toCanvas.Apply(hi),
                             p.toCanvas.Apply({lo.x, hi.y})};
    // After a turn or a negative scale, a different corner can be the extreme one, so all four are
    // compared.
    Vec2 min = corners[0], max = corners[0];
    for (const Vec2& v : corners) {
        min = {std::min(min.x, v.x), std::min(min.y, v.y)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y)};
    }
    return Rect(min.x, min.y, max.x - min.x, max.y - min.y);
}

Vec2 RectTransform::CanvasCenterOf(const Object& object) {
    Placement p = PlacementOf(object);
    return p.toCanvas.Apply(p.local.Center());
}

bool RectTransform::ContainsCanvasPoint(const Object& object, Vec2 canvasPoint) {
    Placement p = PlacementOf(object);
    // Testing in the object's own space stays exact for turned rects, whose canvas bounds also
    // cover points outside them.
    Affine2 toLocal;
    if (!p.toCanvas.Inverse(toLocal)) return false;  // scaled to nothing: nothing to hit
    return p.local.Contains(toLocal.Apply(canvasPoint));
}

}  // namespace ss
