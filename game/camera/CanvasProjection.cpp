#include "game/camera/CanvasProjection.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/scene/camera_component.h"

namespace ss {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kNearest = 1e-3f;  // metres: anything closer counts as behind the camera
}  // namespace

CanvasProjection::CanvasProjection(const CameraComponent& camera)
    : CanvasProjection(camera.GetTransform().Position(), camera.GetTransform().Rotation(),
                       camera.VerticalFov()) {}

CanvasProjection::CanvasProjection(Vec3 position, const Quat& rotation, float verticalFovDegrees)
    : position_(position),
      inverse_(rotation.Inverse()),
      tanHalfY_(std::tan(verticalFovDegrees * 0.5f * kDegToRad)) {}

float CanvasProjection::Depth(Vec3 world) const { return (inverse_ * (world - position_)).z; }

bool CanvasProjection::ToCanvas(Vec3 world, Vec2& canvas) const {
    // The camera looks along its own +z with +x to the right of the screen and +y up.
    const Vec3 local = inverse_ * (world - position_);
    if (local.z <= kNearest) return false;
    const float tanHalfX = tanHalfY_ * (kCanvasWidth / kCanvasHeight);
    const float ndcX = local.x / (local.z * tanHalfX);
    const float ndcY = local.y / (local.z * tanHalfY_);
    canvas = Vec2{(ndcX + 1) * 0.5f * kCanvasWidth, (1 - ndcY) * 0.5f * kCanvasHeight};
    return true;
}

float CanvasProjection::UnitsPerMetre(Vec3 world) const {
    const float depth = Depth(world);
    if (depth <= kNearest) return 0;
    return kCanvasHeight / (2 * depth * tanHalfY_);
}

}  // namespace ss
