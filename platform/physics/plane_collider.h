#pragma once
#include "platform/physics/collider.h"

namespace ss {

// An infinite static ground through `center`, facing the object's local +y. Only for objects
// without a body; on a body it is ignored with a warning. Cannot be a trigger.
class PlaneCollider : public Collider {
 public:
    ColliderShape Shape() const override;
};

}  // namespace ss
