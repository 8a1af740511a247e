#pragma once
// A light on its object: a directional light shines along the object's forward axis (+z); a
// point light sits at the object and fades to nothing at `range` metres. It lights the scene only
// while the component is enabled and its object is active. Main thread only.
#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/render/scene/light.h"

namespace ss {

class LightComponent : public Component {
 public:
    LightType lightType = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights, metres

    // The light for a frame with the object at this world pose.
    Light ToLight(Vec3 position, Quat rotation) const;

    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
