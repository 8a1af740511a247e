#pragma once
#include "platform/physics/collider.h"

namespace ss {

// A capsule about `center`: `radius` metres, `height` metres end to end (caps included, never
// less than the diameter), along the local axis `direction`.
class CapsuleCollider : public Collider {
 public:
    enum class Direction { X, Y, Z };

    float radius = 0.5f;
    float height = 2;
    Direction direction = Direction::Y;

    ColliderShape Shape() const override;
    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
