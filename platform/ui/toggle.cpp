/*
 * Keeps a switch's value, graphic and listeners in step: a click goes through SetIsOn, which
 * stores the value, updates the graphic and then notifies.
 */
#include "platform/ui/toggle.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(Toggle, Selectable) {
    c.Field("isOn", &Toggle::isOn);
    c.Field("graphic", &Toggle::graphic);
    c.Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOn(bool on) {
    // Also stops a binding that sets the same value again from recursing.
    if (on == isOn) return;
    isOn = on;
    ShowState();
    InvokeAll(onValueChanged, OpArg(on));
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowState();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::ShowState() {
    if (graphic && graphic->ActiveSelf() != isOn) graphic->SetActive(isOn);
}

}  // namespace ss
