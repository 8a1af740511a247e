/*
 * Registers the button's click bindings and runs them while it is interactable.
 */
#include "platform/ui/button.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(Button, Selectable) { c.Field("onClick", &Button::onClick); }

void Button::Click() {
    if (IsInteractable()) InvokeAll(onClick);
}

}  // namespace ss
