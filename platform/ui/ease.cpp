/*
 * Maps tween progress to eased progress with closed-form curves. Apply clamps the input and picks
 * one formula by enum value; InBounce and InOutBounce are built from the OutBounce helper by
 * mirroring and halving it. RegisterNames ties the enum's values to their names, so the two must
 * change together.
 */
#include "platform/ui/ease.h"

#include <cmath>

#include "platform/core/registry.h"
#include "platform/math/mathf.h"

namespace ss {

namespace {

constexpr float kBackOvershoot = 1.70158f;

// Four parabolas of equal steepness that meet at height 1, where the bounces land. Each later
// branch shifts t to the middle of its arc and lifts the low point to 0.75, 0.9375 and 0.984375,
// so the bounces get shallower; at t = 1 the last gives 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Easing::Apply(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * kPi));
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InBack:
            // Dips below zero before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about
            // -0.088. OutBack is this curve turned half round, so it passes 1 by the same amount.
            return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case Ease::OutBack: {
            float u = 1 - t;
            return 1 - u * u * ((kBackOvershoot + 1) * u - kBackOvershoot);
        }
        case Ease::InOutBack: {
            // The larger constant deepens the overshoot, as each half is drawn at half height.
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
            constexpr float s = kBackOvershoot * 1.525f;
            if (t < 0.5f) {
                float u = 2 * t;
                return 0.5f * u * u * ((s + 1) * u - s);
            }
            float u = 2 - 2 * t;
            return 1 - 0.5f * u * u * ((s + 1) * u - s);
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
        case Ease::OutElastic: {
            // The formula misses 1 slightly at the end (about 1.0005 at t = 1), so the end points
            // are returned as they are.
            if (t == 0 || t == 1) return t;
            constexpr float period = 0.3f;
            return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
        }
    }
    // Reached only for a value outside the enumerators, which then eases linearly.
    return t;
}

void Easing::RegisterNames() {
    // The numbers follow the declaration order of Ease, so a new enumerator placed before the end
    // shifts those after it and this table with them.
    Registry::AddEnumNames(typeid(Ease), {{"Linear", 0},
                                          {"InSine", 1},
                                          {"OutSine", 2},
                                          {"InOutSine", 3},
                                          {"InQuad", 4},
                                          {"OutQuad", 5},
                                          {"InOutQuad", 6},
                                          {"InCubic", 7},
                                          {"OutCubic", 8},
                                          {"InOutCubic", 9},
                                          {"InBack", 10},
                                          {"OutBack", 11},
                                          {"InOutBack", 12},
                                          {"InBounce", 13},
                                          {"OutBounce", 14},
                                          {"InOutBounce", 15},
                                          {"OutElastic", 16}});
}

}  // namespace ss
