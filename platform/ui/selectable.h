#pragma once
// Base of the widgets a player clicks: buttons, toggles, input fields. The event system calls
// OnPointerClick after a press and a release on the same object. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Selectable : public Behaviour {
 public:
    bool interactable = true;

    // Interactable itself, enabled on an active object, and no CanvasGroup above says no.
    bool IsInteractable() const;
    // Held down by a pointer right now (for the renderer's pressed look).
    bool IsPressed() const { return pressed_; }

    // A press and a release on this object; widgets check IsInteractable themselves.
    virtual void OnPointerClick(const PointerEvent&) {}

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;

 protected:
    void OnDisable() override;

 private:
    bool pressed_ = false;
};

}  // namespace ss
