#pragma once
// The order UI graphics are drawn in, back to front: root canvases by sortOrder (equal orders
// in hierarchy order), and inside a canvas parent before children, children in sibling order.
// Only enabled graphics on active objects count. The renderer draws it; the event system
// raycasts it from the back (the last drawn is the topmost). Main thread only.
#include <vector>

namespace ss {

class Canvas;
class Graphic;
class World;

class UiDrawOrder {
 public:
    struct Item {
        Graphic* graphic;
        Canvas* canvas;  // the root canvas it is drawn on
    };
    static std::vector<Item> Build(const World& world);
};

}  // namespace ss
