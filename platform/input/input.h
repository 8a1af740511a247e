#pragma once
// Input as the game reads it. The front end (or the headless input script) queues events
// between frames; the frame's input phase applies them: key state for developer hooks, and
// pointer events handed to the UI event system.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/pointer_event.h"

namespace ss {

class Input {
 public:
    static void QueuePointer(PointerPhase phase, Vec2 screenPosition, int pointerId = 0);
    // Key names are upper case: "A", "SPACE", "F3", "RETURN", "ESCAPE", "LEFT", ...
    static void QueueKey(const std::string& name, bool down);

    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);  // pressed during this frame
    static bool GetKeyUp(const std::string& name);    // released during this frame

    // Called by the World at the start of the input phase: applies the queued keys and pointer
    // events (filling in press positions and deltas).
    static void BeginFrame();
    // The pointer events applied by this frame's input phase, in order.
    static const std::vector<PointerEvent>& FramePointerEvents();
    static void Reset();
};

class Screen {
 public:
    // Pixel size of the screen (window); headless: 1080 x 1920.
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
};

}  // namespace ss
