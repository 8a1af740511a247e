#pragma once
// How a UI quad is cut: rounded corners and a fill amount (a progress bar, a cooldown ring).
// Horizontal fills grow from the left (or the right), vertical ones from the bottom (or the top),
// radial ones around the centre from a start angle, clockwise unless told otherwise; the
// unfilled part is not drawn. Plain value.

namespace ss {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct UiShape {
    float cornerRadius = 0.0f;  // canvas units, capped at half the shorter side
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1, clamped
    // Horizontal: grow from the right edge instead of the left. Vertical: from the top instead
    // of the bottom.
    bool fillFromEnd = false;
    // Radial: where the fill starts, in turns clockwise from twelve o'clock (0.25 is three
    // o'clock, 0.5 six o'clock), and which way it grows from there.
    float radialStart = 0.0f;
    bool clockwise = true;
};

}  // namespace ss
