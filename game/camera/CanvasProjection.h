#pragma once
// Where the world lands on the HUD's canvas: a scene camera's view mapped onto the design canvas
// (1080 x 1920 units, origin top left, y down), the way the window frames both on the design
// aspect. Score popups use it to rise from the figure, and the framing checks use it to measure
// the figure against the HUD. A plain value taken from the camera at one moment; main thread.
#include "platform/math/quat.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

class CameraComponent;

class CanvasProjection {
 public:
    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;

    // The camera's pose and design field of view now.
    explicit CanvasProjection(const CameraComponent& camera);
    CanvasProjection(Vec3 position, const Quat& rotation, float verticalFovDegrees);

    // The canvas point of a world point; false for a point at or behind the camera.
    bool ToCanvas(Vec3 world, Vec2& canvas) const;
    // Canvas units one metre spans at the depth of a world point (0 behind the camera).
    float UnitsPerMetre(Vec3 world) const;
    // Distance in front of the camera along its view axis.
    float Depth(Vec3 world) const;

 private:
    Vec3 position_;
    Quat inverse_;
    float tanHalfY_ = 0.577f;
};

}  // namespace ss
