/*
 * Converts between vertical and horizontal fields of view through the tangent of the half angle,
 * since the angles themselves do not scale with aspect.
 */
#include "platform/render/scene/camera_fov_fit.h"

#include <cmath>

#include "platform/math/mathf.h"

namespace ss {

namespace {
constexpr float kMaxFov = 179.0f;
}

CameraFovFit::CameraFovFit(float designVerticalFov, float designAspect)
    : designVerticalFov_(designVerticalFov),
      designAspect_(designAspect > 0.0f ? designAspect : kDefaultDesignAspect) {}

float CameraFovFit::DesignHorizontalFov() const {
    const float halfTan = std::tan(designVerticalFov_ * 0.5f * kDeg2Rad) * designAspect_;
    return 2.0f * std::atan(halfTan) * kRad2Deg;
}

float CameraFovFit::VerticalFovFor(float aspect) const {
    if (!(aspect > 0.0f)) return designVerticalFov_;
    // Same half-width on the image plane: tan(v/2) * aspect = tan(design v/2) * design aspect.
    const float halfTan = std::tan(designVerticalFov_ * 0.5f * kDeg2Rad) * designAspect_ / aspect;
    // With 60 degrees designed at 9:16, aspect 1 gives tan 30 * 0.5625 = 0.325, so about 36
    // degrees; the upper clamp keeps very narrow screens short of 180.
    return Clamp(2.0f * std::atan(halfTan) * kRad2Deg, 1e-3f, kMaxFov);
}

}  // namespace ss
