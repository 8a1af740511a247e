#pragma once
#include "platform/core/registry.h"

namespace ss {

// Makes angular limits soft: past the limit the joint is pulled back with spring (N·m per
// radian) and damper (N·m·s per radian). A spring of 0 keeps the limits hard.
struct SoftJointLimitSpring {
    float spring = 0;
    float damper = 0;

    bool operator==(const SoftJointLimitSpring&) const = default;
    static void Reflect(RecordFields<SoftJointLimitSpring>& r) {
        r.Field("spring", &SoftJointLimitSpring::spring).Field("damper", &SoftJointLimitSpring::damper);
    }
};

}  // namespace ss
