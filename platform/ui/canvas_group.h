#pragma once
// Settings for a whole subtree: an alpha multiplied into everything below (for the
// renderer), and switches that make the subtree's widgets non-interactable or let pointer
// events pass through it. Groups nest: alphas multiply, and any group that says no wins.
#include "platform/core/component.h"

namespace ss {

class CanvasGroup : public Component {
 public:
    float alpha = 1;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;

    // Over the enabled groups on the object and its ancestors.
    static float EffectiveAlpha(const Object& object);
    static bool AllowsInteraction(const Object& object);
    static bool BlocksRaycasts(const Object& object);
};

}  // namespace ss
