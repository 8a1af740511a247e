#pragma once
// Where a UI object sits inside its parent's rect.
//
// Layout values use the usual UI layout convention: x right, y UP. anchorMin, anchorMax and
// pivot are fractions (0..1) of the parent's rect measured from its bottom-left corner;
// anchoredPosition is the pivot's offset from the anchor point (the anchors' rect at the
// pivot fraction) and sizeDelta what the rect adds to the anchors' span, both in canvas units.
//   point anchors (anchorMin == anchorMax): sizeDelta is the size;
//   stretched anchors (0,0)-(1,1) with sizeDelta (-40, -40): the parent's rect inset by 20.
// The object's Transform adds its local scale (x, y) and rotation about the pivot; a positive
// turn about z is counter-clockwise on screen. The Transform's position is not used here.
//
// Results are in canvas coordinates: origin at the canvas's top-left corner, y DOWN, units
// of the canvas's reference resolution (the same orientation as screen pixels and pointer
// events). An object without a RectTransform fills its parent's rect; one outside any Canvas
// is placed as if on a design-sized canvas. Values are computed on every call from the parent
// chain, so they are always current. Main thread only.
#include "platform/core/component.h"
#include "platform/math/vec2.h"
#include "platform/ui/affine2.h"
#include "platform/ui/rect.h"

namespace ss {

class RectTransform : public Component {
 public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100.0f, 100.0f};

    // Where an object ends up: its own rect in its layout space (origin at the pivot, y up,
    // before scale and rotation) and the map from that space to canvas coordinates.
    struct Placement {
        Rect local;
        Affine2 toCanvas;
    };
    static Placement PlacementOf(const Object& object);
    // Bounds of the (scaled, turned) rect in canvas coordinates; x, y is the top-left corner.
    static Rect CanvasRectOf(const Object& object);
    static Vec2 CanvasCenterOf(const Object& object);
    static bool ContainsCanvasPoint(const Object& object, Vec2 canvasPoint);

    Vec2 Size() const { return PlacementOf(GetObject()).local.Size(); }
    Rect CanvasRect() const { return CanvasRectOf(GetObject()); }
    Vec2 CanvasCenter() const { return CanvasCenterOf(GetObject()); }
};

}  // namespace ss
