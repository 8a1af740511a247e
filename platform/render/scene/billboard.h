#pragma once
// One camera-facing quad: a particle, a raindrop, a snowflake. Plain value, any thread.
#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

struct Billboard {
    Vec3 position;          // centre, world
    Vec2 size{0.1f, 0.1f};  // width and height, scene units
    Color color = Color::White();
    bool round = true;  // a soft disc; false fills the whole quad
};

}  // namespace ss
