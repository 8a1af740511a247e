/*
 * Keeps a scene camera's field of view fitted to the screen and copies it with the object's pose
 * into a plain Camera. OnCreate, SetVerticalFov and outside callers such as
 * RenderSystem::SetViewport go through FitToAspect, which derives fieldOfView from
 * designVerticalFov.
 */
#include "platform/render/scene/camera_component.h"

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/render/scene/camera_fov_fit.h"

namespace ss {

SS_REGISTER(CameraComponent, Component) {
    c.Field("fieldOfView", &CameraComponent::fieldOfView);
    c.Field("nearClip", &CameraComponent::nearClip);
    c.Field("farClip", &CameraComponent::farClip);
    c.Field("designVerticalFov", &CameraComponent::designVerticalFov);
}

void CameraComponent::CheckData(DataCheck& check) const {
    // The negated comparisons also reject NaN, which a plain nearClip <= 0.0f would let through.
    if (!(nearClip > 0.0f)) check.Fail("nearClip", "must be greater than 0");
    if (!(farClip > nearClip)) check.Fail("farClip", "must be greater than nearClip");
    if (!(designVerticalFov > 0.0f && designVerticalFov < 180.0f))
        check.Fail("designVerticalFov", "must lie between 0 and 180 degrees");
}

void CameraComponent::OnCreate() { FitToAspect(ScreenAspect()); }

float CameraComponent::ScreenAspect() {
    const int w = Screen::Width();
    const int h = Screen::Height();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 0.0f;
}

void CameraComponent::SetVerticalFov(float degrees) {
    designVerticalFov = degrees;
    FitToAspect(ScreenAspect());
}

// Overwrites fieldOfView on each call, so a value written there directly lasts only until the next
// fit.
void CameraComponent::FitToAspect(float aspect) {
    fieldOfView = CameraFovFit(designVerticalFov).VerticalFovFor(aspect);
}

Camera CameraComponent::ToRenderCamera() const {
    Camera cam;
    cam.position = GetTransform().Position();
    cam.rotation = GetTransform().Rotation();
    cam.verticalFov = fieldOfView;
    cam.nearClip = nearClip;
    cam.farClip = farClip;
    // cam.aspect stays 0, which makes Projection use the viewport's aspect.
    return cam;
}

}  // namespace ss
