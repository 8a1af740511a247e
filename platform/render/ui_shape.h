#pragma once
// How a UI quad is cut: rounded corners and a fill amount (a progress bar, a cooldown ring).
// Horizontal fills grow from the left, vertical ones from the bottom, radial ones clockwise from
// twelve o'clock around the centre; the unfilled part is not drawn. Plain value.

namespace ss {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct UiShape {
    float cornerRadius = 0.0f;  // canvas units, capped at half the shorter side
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1, clamped
};

}  // namespace ss
