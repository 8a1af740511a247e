#pragma once
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

// Where a body's object is in the world: its position (metres) and rotation.
struct BodyPose {
    Vec3 position;
    Quat rotation;
};

}  // namespace ss
