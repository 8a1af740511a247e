#pragma once
#include "platform/math/vec2.h"

namespace ss {

enum class PointerPhase { Down, Drag, Up };

// A pointer event as the UI sees it. Positions are screen pixels with the origin at the
// top left (headless runs use a 1080x1920 screen, so they equal canvas coordinates).
struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // movement since the previous event of this pointer
};

}  // namespace ss
