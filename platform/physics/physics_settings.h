#pragma once
// A scene's physics settings, placed on some object of the scene: gravity, the fixed step
// length and the pairs of layers that do not collide. They apply when the component is enabled
// and follow changes at every physics step; when it goes away the defaults come back.
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec3.h"
#include "platform/physics/layer_pair.h"

namespace ss {

class PhysicsSettings : public Component {
 public:
    static constexpr Vec3 kDefaultGravity{0, -9.81f, 0};
    static constexpr float kDefaultFixedTimestep = 0.02f;

    Vec3 gravity = kDefaultGravity;               // m/s²
    float fixedTimestep = kDefaultFixedTimestep;  // seconds of game time per physics step
    std::vector<LayerPair> ignoredLayerPairs;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ss
