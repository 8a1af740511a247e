#pragma once
// The scene's camera: an object's transform seen through a vertical field of view. The frame is
// drawn from the camera's object (position and rotation), so rigs move that transform.
//
// Levels are framed on the design aspect with `designVerticalFov`; the aspect-fit part keeps that
// framing on any screen shape by deriving `fieldOfView` for the screen's aspect. Game code reads
// and writes the design value through VerticalFov()/SetVerticalFov(), the way it would talk to
// an aspect-fit module; `fieldOfView` follows at once. Main thread only.
#include "platform/core/component.h"
#include "platform/render/scene/camera.h"

namespace ss {

class CameraComponent : public Component {
 public:
    float fieldOfView = 60.0f;        // vertical degrees the frame is drawn with
    float nearClip = 0.3f;            // scene units, > 0
    float farClip = 1000.0f;          // scene units, > nearClip
    float designVerticalFov = 60.0f;  // vertical degrees on the design aspect

    // The aspect-fit module's view of the field of view: the design vertical value.
    float VerticalFov() const { return designVerticalFov; }
    // Sets the design value and refits fieldOfView to the current screen.
    void SetVerticalFov(float degrees);
    // fieldOfView for a screen of this aspect (width / height); a non-positive aspect (no screen
    // yet, headless) uses the design value as it is.
    void FitToAspect(float aspect);
    // The current screen's aspect, or 0 when there is no screen.
    static float ScreenAspect();

    // The render camera for this frame: this object's world pose and the fitted field of view.
    Camera ToRenderCamera() const;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnCreate() override;
};

}  // namespace ss
