#pragma once
// The camera a frame is drawn from. The world is shown the way the game's scenes were authored:
// a camera looks along its own +z with +x to its right and +y up (so the view mirrors z into
// GL's right-handed view space, where the eye looks down -z). Plain value, any thread.
#include "platform/math/mat4.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

struct Camera {
    Vec3 position;
    Quat rotation;
    float verticalFov = 60.0f;  // degrees
    float nearClip = 0.3f;      // scene units, > 0
    float farClip = 1000.0f;    // scene units, > nearClip
    float aspect = 0.0f;        // width / height; 0 takes the viewport's

    Vec3 Forward() const { return rotation * Vec3::Forward(); }
    // World to GL view space.
    Mat4 View() const;
    // GL clip space for a viewport of this aspect, unless the camera fixes its own.
    Mat4 Projection(float viewportAspect) const;
};

}  // namespace ss
