#pragma once
#include <limits>

#include "platform/core/registry.h"

namespace ss {

// A spring that turns a joint towards its target rotation: torque = positionSpring · angle error
// (N·m per radian) − positionDamper · angular speed (N·m·s per radian), never more than
// maximumForce (N·m). A drive with spring and damper both 0 is off.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = std::numeric_limits<float>::max();

    bool operator==(const JointDrive&) const = default;
    static void Reflect(RecordFields<JointDrive>& r) {
        r.Field("positionSpring", &JointDrive::positionSpring)
            .Field("positionDamper", &JointDrive::positionDamper)
            .Field("maximumForce", &JointDrive::maximumForce);
    }
};

}  // namespace ss
