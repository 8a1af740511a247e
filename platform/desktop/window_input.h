#pragma once
// Feeds the window's events to the engine: mouse and touch become pointer presses, drags and
// releases in screen pixels (the window's drawable pixels, the size given to Screen); keys
// become Input key presses named in upper case ("A", "SPACE", "F3", "RETURN", "LEFT_SHIFT");
// typed text, Backspace and Enter go to the input field that has the focus. Events arrive
// between frames and are applied by the next frame's input phase (text goes to the field at
// once). Main thread only; the window must outlive it.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/pointer_event.h"

union SDL_Event;

namespace ss {

class Window;

class WindowInput {
 public:
    explicit WindowInput(const Window& window) : window_(window) {}

    void Handle(const SDL_Event& event);

    // What Handle turns events into. Positions are drawable pixels, origin top-left.
    void Pointer(PointerPhase phase, Vec2 pixel, int pointerId = 0);
    // A key going down (repeats included) or up, by its engine name.
    void Key(const std::string& name, bool down, bool repeat = false);
    void TypeText(const std::string& utf8);

    // Turns the platform's text input (and its on-screen keyboard, where there is one) on
    // while an input field has the focus and off otherwise. Call once per frame.
    void FollowFocus();

    // The engine's name for a key the platform calls this ("Return" -> "RETURN",
    // "Left Shift" -> "LEFT_SHIFT").
    static std::string KeyName(std::string_view platformName);

 private:
    int PointerForFinger(long long finger, bool pressing);

    const Window& window_;
    bool mouseHeld_ = false;
    std::map<long long, int> fingers_;  // touching fingers and the pointer ids they were given
    bool textInputOn_ = true;           // desktop SDL starts with text input on
};

}  // namespace ss
