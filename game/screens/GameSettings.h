#pragma once
// The player's switches, kept in the store: sound effects, music and vibration. Each is on until
// the player switches it off ("SoundOff", "MusicOff" and "VibrationOff" hold 1 while off), so a
// fresh store has everything on. Apply() hands the two sound switches to the mixer of the
// current world; Buzz() vibrates only while vibration is on. Main thread only.
namespace ss {

class GameSettings {
 public:
    static constexpr const char* kSoundOffKey = "SoundOff";
    static constexpr const char* kMusicOffKey = "MusicOff";
    static constexpr const char* kVibrationOffKey = "VibrationOff";

    static bool SoundOn();
    static bool MusicOn();
    static bool VibrationOn();
    // Each stores the switch and applies it at once.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    static void SetVibrationOn(bool on);

    // The effects and music buses follow the stored switches.
    static void Apply();
    // A short buzz, if the player allows it.
    static void Buzz(int milliseconds);
};

}  // namespace ss
