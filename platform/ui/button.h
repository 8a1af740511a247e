#pragma once
// A push button: a press and a release on it run its click bindings, if it is interactable
// when the release comes. A release elsewhere clicks nothing.
#include <vector>

#include "platform/core/binding.h"
#include "platform/ui/selectable.h"

namespace ss {

class Button : public Selectable {
 public:
    std::vector<Binding> onClick;

    // What a click does; scripts and the headless runner may call it directly.
    // Does nothing when not interactable.
    void Click();

    void OnPointerClick(const PointerEvent&) override { Click(); }
};

}  // namespace ss
