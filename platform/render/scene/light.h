#pragma once
// A light in the frame. Directional lights shine along `direction` from infinitely far; point
// lights fade smoothly to nothing at `range` scene units. Plain value, any thread.
#include "platform/math/color.h"
#include "platform/math/vec3.h"

namespace ss {

enum class LightType { Directional, Point };

struct Light {
    LightType type = LightType::Directional;
    Vec3 position;                      // point lights, world
    Vec3 direction{0.0f, -1.0f, 0.0f};  // directional lights: the way the light travels, world
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights
    bool enabled = true;  // a disabled light adds nothing
};

}  // namespace ss
