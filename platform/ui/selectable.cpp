/*
 * Tracks the pressed state of clickable widgets: a press counts only if the widget is interactable
 * at that moment, and a release or disabling clears it.
 */
#include "platform/ui/selectable.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas_group.h"

namespace ss {

SS_REGISTER_ABSTRACT(Selectable, Behaviour) { c.Field("interactable", &Selectable::interactable); }

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetObject());
}

void Selectable::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }

void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

// Without this, a widget disabled mid-press could come back still looking pressed.
void Selectable::OnDisable() { pressed_ = false; }

}  // namespace ss
