#pragma once
#include "platform/physics/collider.h"

namespace ss {

// A sphere of `radius` metres about `center`; scaled by the largest axis of its object's scale.
class SphereCollider : public Collider {
 public:
    float radius = 0.5f;

    ColliderShape Shape() const override;
    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
