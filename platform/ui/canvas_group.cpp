/*
 * Folds the enabled groups on an object and its ancestors into one answer per setting; the three
 * queries share one walk and differ in how they combine values.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(CanvasGroup, Component) {
    c.Field("alpha", &CanvasGroup::alpha);
    c.Field("interactable", &CanvasGroup::interactable);
    c.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

namespace {
template <class F>
void ForEachGroup(const Object& object, F&& f) {
    // A disabled group adds nothing but does not stop the walk, so groups above it still count.
    for (const Object* o = &object; o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled()) f(*g);
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Object& object) {
    float a = 1;
    // Alphas of 0.5 and 0.5 give 0.25; with no group the result stays 1.
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::AllowsInteraction(const Object& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const Object& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace ss
