#pragma once
// The settings screen of the menu: switches for sound effects, music and vibration, shown as they
// are stored and stored as soon as they change (GameSettings). It lives on an object that is
// always active; the panel is its child, opened from the menu. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;
class Toggle;

class SettingsMenu : public Behaviour {
 public:
    Object* panel = nullptr;
    Toggle* sound = nullptr;
    Toggle* music = nullptr;
    Toggle* vibration = nullptr;

    void Open();
    void Close();
    // For the toggles' value-changed bindings.
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetVibration(bool on);

 protected:
    void OnCreate() override;

 private:
    void ShowStored();
};

}  // namespace ss
