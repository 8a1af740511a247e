#pragma once
// Keeps what the level designer framed in view on any screen shape. Levels are framed with a
// design vertical field of view on a design aspect (portrait 9:16); the horizontal extent that
// gives is what must stay visible, so a narrower screen widens the vertical field of view and
// a wider one narrows it. Pure, any thread.

namespace ss {

class CameraFovFit {
 public:
    static constexpr float kDefaultDesignAspect = 9.0f / 16.0f;

    explicit CameraFovFit(float designVerticalFov = 60.0f, float designAspect = kDefaultDesignAspect);

    float DesignVerticalFov() const { return designVerticalFov_; }
    void SetDesignVerticalFov(float degrees) { designVerticalFov_ = degrees; }
    float DesignAspect() const { return designAspect_; }

    // The vertical field of view (degrees) to use on a screen of this aspect (width / height).
    // A non-positive aspect gives the design value; the result stays inside (0, 179].
    float VerticalFovFor(float aspect) const;
    // The horizontal field of view (degrees) the design framing shows.
    float DesignHorizontalFov() const;

 private:
    float designVerticalFov_;
    float designAspect_;
};

}  // namespace ss
