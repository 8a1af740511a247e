/*
 * Turns SDL events into game input: pointer phases in drawable pixels, upper-case key names, and
 * text for the focused field. Handle unpacks each event and passes plain values to Pointer, Key or
 * TypeText. Pointer and Key queue into Input, while edits go straight to the field that
 * EventSystem reports as focused. Held-button and finger state carries over between events, and
 * FollowFocus must be called again after focus changes to switch SDL's text input.
 */
#include "platform/desktop/window_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace ss {

namespace {
// Looks the EventSystem up with FindSystem, since GetSystem would create one just by being asked.
// No world, no system and no focus all read as null.
InputField* FocusedField() {
    if (!World::Exists()) return nullptr;
    const EventSystem* events = World::Current().FindSystem<EventSystem>();
    return events ? events->Focused() : nullptr;
}
}  // namespace

// "Keypad Enter" becomes "KEYPAD_ENTER", the spelling Key compares against. An empty name stays
// empty, and Key does not queue it.
std::string WindowInput::KeyName(std::string_view platformName) {
    std::string name;
    for (char c : platformName)
        name += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void WindowInput::Pointer(PointerPhase phase, Vec2 pixel, int pointerId) {
    Input::QueuePointer(phase, pixel, pointerId);
}

// A held Backspace keeps deleting through its repeats, but a held Return submits once, and Input
// sees just the first press and the release. Keys that edit a field are queued as well.
void WindowInput::Key(const std::string& name, bool down, bool repeat) {
    if (down) {
        if (InputField* field = FocusedField()) {
            if (name == "BACKSPACE") field->Backspace();
            if (!repeat && (name == "RETURN" || name == "KEYPAD_ENTER")) field->Submit();
        }
    }
    if (!repeat && !name.empty()) Input::QueueKey(name, down);
}

void WindowInput::TypeText(const std::string& utf8) {
    if (InputField* field = FocusedField()) field->InsertText(utf8);
}

// Returns -1 for a finger that is not down, unless it is pressing now. If fingers 0 and 1 are down
// and 0 lifts, the next one to land gets 0 while the other keeps 1.
int WindowInput::PointerForFinger(long long finger, bool pressing) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!pressing) return -1;
    // The first finger down is pointer 0, like the phone's first touch; others take the next free id.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
    fingers_[finger] = id;
    return id;
}

void WindowInput::Handle(const SDL_Event& e) {
    // Mouse positions are window coordinates: at 2 pixels per point, (100, 50) becomes (200, 100).
    const auto mouse = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * window_.PixelsPerPointX(),
                    static_cast<float>(y) * window_.PixelsPerPointY()};
    };
    // SDL gives finger positions as fractions of the window, so x = 0.5 on a 540-pixel width is
    // 270.
    const auto finger = [&](float x, float y) {
        return Vec2{x * static_cast<float>(window_.Width()), y * static_cast<float>(window_.Height())};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; they are taken from the finger events instead.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            mouseHeld_ = true;
            Pointer(PointerPhase::Down, mouse(e.button.x, e.button.y));
            return;
        case SDL_MOUSEMOTION:
            // Motion counts only between a left press and its release, so hovering queues nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return;
            Pointer(PointerPhase::Drag, mouse(e.motion.x, e.motion.y));
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_)
                return;
            mouseHeld_ = false;
            Pointer(PointerPhase::Up, mouse(e.button.x, e.button.y));
            return;
        case SDL_FINGERDOWN:
            Pointer(PointerPhase::Down, finger(e.tfinger.x, e.tfinger.y),
                    PointerForFinger(static_cast<long long>(e.tfinger.fingerId), true));
            return;
        case SDL_FINGERMOTION: {
            const int id = PointerForFinger(static_cast<long long>(e.tfinger.fingerId), false);
            if (id >= 0) Pointer(PointerPhase::Drag, finger(e.tfinger.x, e.tfinger.y), id);
            return;
        }
        case SDL_FINGERUP: {
            const int id = PointerForFinger(static_cast<long long>(e.tfinger.fingerId), false);
            if (id < 0) return;
            // Erased after the id was read, which frees that id for the next finger down.
            fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
            Pointer(PointerPhase::Up, finger(e.tfinger.x, e.tfinger.y), id);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(KeyName(SDL_GetKeyName(e.key.keysym.sym)), e.type == SDL_KEYDOWN, e.key.repeat != 0);
            return;
        case SDL_TEXTINPUT:
            TypeText(e.text.text);
            return;
        default:
            return;
    }
}

// Calls SDL only when the wanted state differs from the last one set, so it can run every frame.
// Losing the world or the field also turns text input off.
void WindowInput::FollowFocus() {
    const bool want = FocusedField() != nullptr;
    if (want == textInputOn_) return;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    textInputOn_ = want;
}

}  // namespace ss
