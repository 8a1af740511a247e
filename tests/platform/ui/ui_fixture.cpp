/*
 * Registers UiBindingTarget and its four operations by name, so that bindings in scene data can
 * call them.
 */
#include "platform/ui/ui_fixture.h"

#include "platform/core/registry.h"

namespace ss::test {

SS_REGISTER(UiBindingTarget, Behaviour) {
    c.Operation("Ping", &UiBindingTarget::Ping);
    c.Operation("TakeInt", &UiBindingTarget::TakeInt);
    c.Operation("TakeBool", &UiBindingTarget::TakeBool);
    c.Operation("TakeText", &UiBindingTarget::TakeText);
}

}  // namespace ss::test
