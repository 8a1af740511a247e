/*
 * Reads and writes an object's alpha, preferring its CanvasGroup and falling back to its graphics.
 */
#include "platform/ui/ui_alpha.h"

#include "platform/core/object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace ss {

float UiAlpha::Get(const Object& object) {
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>()) return g->alpha;
    if (const Graphic* g = object.GetComponent<Graphic>()) return g->color.a;
    return 1;
}

void UiAlpha::Set(Object& object, float alpha) {
    alpha = Clamp01(alpha);
    if (CanvasGroup* g = object.GetComponent<CanvasGroup>()) {
        g->alpha = alpha;
        return;
    }
    // Every graphic gets the same alpha, so Get, which reads a single one, agrees after a Set.
    for (Graphic* g : object.GetComponents<Graphic>()) g->color.a = alpha;
}

}  // namespace ss
