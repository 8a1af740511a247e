/*
 * Maps pieces of saved progress onto integer and text entries of the preference store. Nothing is
 * cached here: a getter asks the store on each call, so no object has to load progress before
 * another uses it. Values pass through unchecked in both directions, which leaves ranges, sums and
 * list bounds to the caller, as when LevelManager wraps the level before storing it. The key texts
 * are the saved format: respelling one would cut players off from the progress stored under the
 * old spelling.
 */
#include "game/flow/PrefManager.h"

#include "platform/core/registry.h"
#include "platform/prefs/prefs.h"

namespace ss {

namespace {
// Indexed keys: the base name and the decimal index, nothing in between, no padding.
std::string Indexed(const char* base, int index) { return base + std::to_string(index); }
constexpr int kFlag = 1;
}  // namespace

SS_REGISTER(PrefManager, Behaviour) {}

// LevelManager reads the same "level" key directly through Prefs at creation, so the two spellings
// must stay equal.
void PrefManager::SetLevel(int level) { Prefs::SetInt("level", level); }
int PrefManager::GetLevel() { return Prefs::GetInt("level"); }
// The value is an int, so a caller that adds to it must keep the sum in range first;
// NextLevelButton does this with SaturatingAdd.
void PrefManager::SetMoney(int value) { Prefs::SetInt("money", value); }
int PrefManager::GetMoney() { return Prefs::GetInt("money"); }
void PrefManager::SetSkin(int value) { Prefs::SetInt("skin", value); }
int PrefManager::GetSkin() { return Prefs::GetInt("skin"); }
void PrefManager::SetCharacter(int value) { Prefs::SetInt("character", value); }
int PrefManager::GetCharacter() { return Prefs::GetInt("character"); }

// The argument picks the key, not the value: SetSkinUnlocked(3) writes 1 to "skinunlocked3". No
// accessor here sets such a flag back to 0.
void PrefManager::SetSkinUnlocked(int value) { Prefs::SetInt(Indexed("skinunlocked", value), kFlag); }
int PrefManager::GetSkinUnlocked(int value) { return Prefs::GetInt(Indexed("skinunlocked", value)); }
void PrefManager::SetSkinWatched(int value) { Prefs::SetInt(Indexed("skinwatched", value), kFlag); }
int PrefManager::GetSkinWatched(int value) { return Prefs::GetInt(Indexed("skinwatched", value)); }
// One key holds the selection itself, so a new choice replaces the old one, unlike the per-index
// flags.
void PrefManager::SetSkinSelected(int value) { Prefs::SetInt("skinselected", value); }
int PrefManager::GetSkinSelected() { return Prefs::GetInt("skinselected"); }

void PrefManager::SetPose(int value) { Prefs::SetInt("pose", value); }
int PrefManager::GetPose() { return Prefs::GetInt("pose"); }
// The capital P belongs to the stored key; the skin keys start in lower case.
void PrefManager::SetPoseUnlocked(int value) { Prefs::SetInt(Indexed("Poseunlocked", value), kFlag); }
int PrefManager::GetPoseUnlocked(int value) { return Prefs::GetInt(Indexed("Poseunlocked", value)); }
void PrefManager::SetPoseWatched(int value) { Prefs::SetInt(Indexed("Posewatched", value), kFlag); }
int PrefManager::GetPoseWatched(int value) { return Prefs::GetInt(Indexed("Posewatched", value)); }
void PrefManager::SetPoseSelected(int value) { Prefs::SetInt("Poseselected", value); }
int PrefManager::GetPoseSelected() { return Prefs::GetInt("Poseselected"); }

void PrefManager::SetPlayerName(std::string value) { Prefs::SetString("PlayerName", value); }
std::string PrefManager::GetPlayerName() { return Prefs::GetString("PlayerName"); }

void PrefManager::SetJumpUpg(int value) { Prefs::SetInt("JumpUpg", value); }
int PrefManager::GetJumpUpg() { return Prefs::GetInt("JumpUpg"); }
void PrefManager::SetSpinUpg(int value) { Prefs::SetInt("SpinUpg", value); }
int PrefManager::GetSpinUpg() { return Prefs::GetInt("SpinUpg"); }

void PrefManager::SetPoseAlerted(int value) { Prefs::SetInt("PoseAlert", value); }
int PrefManager::GetPoseAlerted() { return Prefs::GetInt("PoseAlert"); }

void PrefManager::SetOnceGame() { Prefs::SetInt("OnceGame", kFlag); }
int PrefManager::GetOnceGame() { return Prefs::GetInt("OnceGame"); }

void PrefManager::SetTrambolin(int value) { Prefs::SetInt("giftTrambolin", value); }
int PrefManager::GetTrambolin() { return Prefs::GetInt("giftTrambolin"); }

void PrefManager::SetJumpGift(int value) { Prefs::SetInt("jumpGift", value); }
int PrefManager::GetJumpGift() { return Prefs::GetInt("jumpGift"); }
void PrefManager::SetCageGift(int value) { Prefs::SetInt("cageGift", value); }
int PrefManager::GetCageGift() { return Prefs::GetInt("cageGift"); }

}  // namespace ss
