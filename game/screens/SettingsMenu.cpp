/*
 * Links three toggles to the stored settings in both directions: the store is read into the
 * toggles at creation and at each opening, and a toggle's change is written straight back. There
 * is no confirm step, so closing only hides the panel.
 */
#include "game/screens/SettingsMenu.h"

#include "game/screens/GameSettings.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/toggle.h"

namespace ss {

SS_REGISTER(SettingsMenu, Behaviour) {
    c.Field("panel", &SettingsMenu::panel);
    c.Field("sound", &SettingsMenu::sound);
    c.Field("music", &SettingsMenu::music);
    c.Field("vibration", &SettingsMenu::vibration);
    c.Operation("Open", &SettingsMenu::Open);
    c.Operation("Close", &SettingsMenu::Close);
    c.Operation("SetSound", &SettingsMenu::SetSound);
    c.Operation("SetMusic", &SettingsMenu::SetMusic);
    c.Operation("SetVibration", &SettingsMenu::SetVibration);
}

void SettingsMenu::OnCreate() {
    if (panel) panel->SetActive(false);
    GameSettings::Apply();
    ShowStored();
}

// The silent setter matters here: an ordinary change would run the toggles' value-changed bindings
// and write back the values just read. A toggle left unset is skipped.
void SettingsMenu::ShowStored() {
    if (sound) sound->SetIsOnWithoutNotify(GameSettings::SoundOn());
    if (music) music->SetIsOnWithoutNotify(GameSettings::MusicOn());
    if (vibration) vibration->SetIsOnWithoutNotify(GameSettings::VibrationOn());
}

void SettingsMenu::Open() {
    ShowStored();
    if (panel) panel->SetActive(true);
}

void SettingsMenu::Close() {
    if (panel) panel->SetActive(false);
}

void SettingsMenu::SetSound(bool on) { GameSettings::SetSoundOn(on); }
void SettingsMenu::SetMusic(bool on) { GameSettings::SetMusicOn(on); }
void SettingsMenu::SetVibration(bool on) { GameSettings::SetVibrationOn(on); }

}  // namespace ss
