#pragma once
// Easing curves for tweens: progress 0..1 in, eased progress out, with Ease(0) = 0 and
// Ease(1) = 1. The Back and Elastic curves overshoot past 0 or 1 on the way.
namespace ss {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    OutElastic
};

class Easing {
 public:
    // t is clamped to [0, 1].
    static float Apply(Ease ease, float t);
    // Names for scene data.
    static void RegisterNames();
};

}  // namespace ss
