#include "platform/render/scene/camera.h"

namespace ss {

Mat4 Camera::View() const {
    // The camera's own frame is x right, y up, z forward; GL's eye looks down -z.
    return Mat4::Scaling({1.0f, 1.0f, -1.0f}) * Mat4::TRS(position, rotation, Vec3::One()).Inverse();
}

Mat4 Camera::Projection(float viewportAspect) const {
    return Mat4::Perspective(verticalFov, aspect > 0.0f ? aspect : viewportAspect, nearClip, farClip);
}

}  // namespace ss
