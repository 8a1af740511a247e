#pragma once
// An on/off switch. A click flips it; every change made through SetIsOn (or a click) runs the
// value-changed bindings with the new state as their argument. The optional graphic object is
// shown exactly while the toggle is on (kept in step every frame, so direct writes to isOn
// show too, though they notify no one).
#include <vector>

#include "platform/core/binding.h"
#include "platform/ui/selectable.h"

namespace ss {

class Toggle : public Selectable {
 public:
    bool isOn = false;
    Object* graphic = nullptr;
    std::vector<Binding> onValueChanged;  // called with the new state (a bool)

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEvent&) override;
    void OnFrame() override { ShowState(); }

 protected:
    void OnCreate() override { ShowState(); }
    void OnEnable() override { ShowState(); }

 private:
    void ShowState();
};

}  // namespace ss
