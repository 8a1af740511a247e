#pragma once
#include "platform/core/registry.h"

namespace ss {

// One angular limit of a joint: limit in degrees; bounciness in [0, 1] (how much of the speed
// into the limit comes back out); contactDistance in degrees, kept with the data but not used
// by the solver, which acts on a limit once it is reached.
struct SoftJointLimit {
    float limit = 0;
    float bounciness = 0;
    float contactDistance = 0;

    bool operator==(const SoftJointLimit&) const = default;
    static void Reflect(RecordFields<SoftJointLimit>& r) {
        r.Field("limit", &SoftJointLimit::limit)
            .Field("bounciness", &SoftJointLimit::bounciness)
            .Field("contactDistance", &SoftJointLimit::contactDistance);
    }
};

}  // namespace ss
