#pragma once
// The scene-wide look: fog, ambient light and the sky behind everything. Plain value, any thread.
//
// Fog works on the distance from the camera in scene units. Linear fog is clear at fogStart and
// full at fogEnd (a negative start already fogs the nearest objects); exponential fog keeps
// exp(-fogDensity * distance) of an object's own colour. The sky is a vertical gradient over
// the screen, fogged never.
#include "platform/math/color.h"

namespace ss {

enum class FogMode { Off, Linear, Exponential };

struct RenderSettings {
    FogMode fogMode = FogMode::Off;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;

    Color ambientColor{0.2f, 0.2f, 0.2f, 1.0f};  // alpha unused
    float ambientIntensity = 1.0f;

    Color skyTopColor{0.35f, 0.6f, 0.95f, 1.0f};
    Color skyBottomColor{0.8f, 0.9f, 1.0f, 1.0f};
};

}  // namespace ss
