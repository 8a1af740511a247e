#pragma once
// A text label. The renderer lays it out inside the object's rect.
#include <string>

#include "platform/ui/graphic.h"

namespace ss {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
 public:
    std::string text;   // UTF-8
    int fontSize = 40;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;  // break lines at the rect's width; otherwise run past it
    bool bold = false;

    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace ss
