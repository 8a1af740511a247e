#pragma once
#include <algorithm>

#include "platform/core/registry.h"

namespace ss {

// Surface of a collider. When two colliders touch, their frictions and their bouncinesses are
// each combined by the stronger of the two rules (Maximum > Multiply > Minimum > Average).
struct PhysicsMaterial {
    enum class Combine { Average, Minimum, Multiply, Maximum };

    float friction = 0.6f;  // Coulomb coefficient, 0 or more
    float bounciness = 0;   // restitution in [0, 1]
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;

    static float Combined(float a, Combine ruleA, float b, Combine ruleB) {
        switch (std::max(ruleA, ruleB)) {
            case Combine::Average:
                return (a + b) * 0.5f;
            case Combine::Minimum:
                return std::min(a, b);
            case Combine::Multiply:
                return a * b;
            case Combine::Maximum:
                return std::max(a, b);
        }
        return (a + b) * 0.5f;
    }

    static void Reflect(RecordFields<PhysicsMaterial>& r) {
        r.Field("friction", &PhysicsMaterial::friction)
            .Field("bounciness", &PhysicsMaterial::bounciness)
            .Field("frictionCombine", &PhysicsMaterial::frictionCombine)
            .Field("bounceCombine", &PhysicsMaterial::bounceCombine);
    }
};

}  // namespace ss
