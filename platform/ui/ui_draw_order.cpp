/*
 * Flattens the active UI into one list by sorting the enabled root canvases and walking each one's
 * objects depth first.
 */
#include "platform/ui/ui_draw_order.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace ss {

namespace {
void Collect(Object& o, Canvas& canvas, std::vector<UiDrawOrder::Item>& out) {
    // Returning here skips the whole subtree, not just this object's graphics.
    if (!o.ActiveInHierarchy()) return;
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->IsActiveAndEnabled()) out.push_back({g, &canvas});
    for (Object* child : o.Children()) Collect(*child, canvas, out);
}
}  // namespace

std::vector<UiDrawOrder::Item> UiDrawOrder::Build(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.FindComponents<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRoot()) roots.push_back(c);
    // A stable sort is needed so that canvases with equal sortOrder keep the order FindComponents
    // gave them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Item> out;
    for (Canvas* c : roots) Collect(c->GetObject(), *c, out);
    return out;
}

}  // namespace ss
