#pragma once
// The root of a UI tree. Everything below a Canvas object is laid out in canvas units on a
// design-sized area (1080 x 1920 by default), which the CanvasScaler fits onto the screen.
// Root canvases draw in order of sortOrder (higher on top; equal orders in hierarchy order).
// A Canvas below another Canvas is laid out like any other UI object and its sortOrder is
// not used. Main thread only.
#include "platform/core/component.h"
#include "platform/ui/canvas_scaler.h"

namespace ss {

class Canvas : public Component {
 public:
    Vec2 referenceResolution = CanvasScaler::kDesignResolution;  // canvas units
    int sortOrder = 0;

    // No Canvas above it.
    bool IsRoot() const;
    // The mapping onto the current screen.
    CanvasScaler Scaler() const { return CanvasScaler::ForScreen(referenceResolution); }

    // The root canvas an object is drawn on (itself, if it is one); null outside any canvas.
    static Canvas* RootOf(const Object& object);
};

}  // namespace ss
