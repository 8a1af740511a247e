#pragma once
// Keyframed float curves (tuning data such as launch-power or fade profiles). Between two keys
// the value follows a cubic Hermite segment; before the first key and after the last it holds
// their values. Tangents are slopes in value units per time unit. Plain values, safe to copy.
#include <vector>

namespace ss {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving this key
};

class AnimationCurve {
 public:
    AnimationCurve() = default;
    // Keys may come in any order; they are kept sorted by time (equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through (t0, v0) and (t1, v1), held flat outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Starts and ends with zero slope: a smooth step from v0 to v1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // An empty curve gives 0 and a single key its value everywhere. An infinite tangent on
    // either side of a segment makes it a step: it holds the left key's value until the next key.
    float Evaluate(float t) const;

    // Inserts in time order, after any keys at the same time.
    void AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return keys_; }

 private:
    std::vector<Keyframe> keys_;
};

}  // namespace ss
