#pragma once
// Saved progress: static accessors for the game-progress keys of the preference store. Each call
// is one read or one write of one key, so they work before any scene object exists. Indexed keys
// are the base name followed by the entry index ("skinunlocked3"); their setters write the flag 1.
// Keys without an accessor here ("character", "trambolin", "CageOnce", ...) are read and written
// by their owners directly. Main thread only.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class PrefManager : public Behaviour {
 public:
    static void SetLevel(int level);
    static int GetLevel();
    static void SetMoney(int value);
    static int GetMoney();
    static void SetSkin(int value);
    static int GetSkin();
    static void SetCharacter(int value);
    static int GetCharacter();

    // value is the entry index; the flag written is always 1.
    static void SetSkinUnlocked(int value);
    static int GetSkinUnlocked(int value);
    static void SetSkinWatched(int value);
    static int GetSkinWatched(int value);
    static void SetSkinSelected(int value);
    static int GetSkinSelected();

    static void SetPose(int value);
    static int GetPose();
    static void SetPoseUnlocked(int value);
    static int GetPoseUnlocked(int value);
    static void SetPoseWatched(int value);
    static int GetPoseWatched(int value);
    static void SetPoseSelected(int value);
    static int GetPoseSelected();

    static void SetPlayerName(std::string value);
    static std::string GetPlayerName();

    static void SetJumpUpg(int value);
    static int GetJumpUpg();
    static void SetSpinUpg(int value);
    static int GetSpinUpg();

    static void SetPoseAlerted(int value);
    static int GetPoseAlerted();

    static void SetOnceGame();
    static int GetOnceGame();

    // The gift-trampoline grade "giftTrambolin", not the level sequence's "trambolin".
    static void SetTrambolin(int value);
    static int GetTrambolin();

    static void SetJumpGift(int value);
    static int GetJumpGift();
    static void SetCageGift(int value);
    static int GetCageGift();
};

}  // namespace ss
