#pragma once
#include "platform/physics/collider.h"

namespace ss {

// A box of full edge lengths `size` (metres, local axes) about `center`. A thin static box
// makes a ground with edges.
class BoxCollider : public Collider {
 public:
    Vec3 size = Vec3::One();

    ColliderShape Shape() const override;
    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
