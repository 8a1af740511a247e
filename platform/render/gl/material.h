#pragma once
// How a draw item is shaded. Colours are RGBA 0..1 as they show on screen; a colour alpha below
// 1 draws the item blended, after the opaque ones. Plain value, any thread.
#include "platform/math/color.h"

namespace ss {

struct Material {
    Color color = Color::White();
    Color emissive = Color::Black();  // added after lighting; alpha unused
    bool lit = true;                  // false: flat colour, ignores lights and ambient
    bool doubleSided = false;         // draws back faces too, lit from their own side

    bool Transparent() const { return color.a < 1.0f; }
};

}  // namespace ss
