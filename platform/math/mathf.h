#pragma once
// Scalar helpers with the semantics gameplay code relies on: clamped lerps, move-towards,
// angle wrapping. Angles are in degrees unless a name says otherwise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ss {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// t is clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

// Moves current towards target by at most maxDelta, never overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Wraps t into [0, length); a length of 0 or less gives 0.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding in the product can land a hair outside the range on either side.
    if (r < 0.0f) r += length;
    return r >= length ? 0.0f : r;
}

// An angle in degrees wrapped into [0, 360).
inline float WrapAngle360(float deg) { return Repeat(deg, 360.0f); }

// Shortest signed difference from a to b in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

// a + b held to the 32-bit range: a stored counter (coins, a level, an upgrade) pins at the end
// of the range instead of wrapping round to the other end.
inline int32_t SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    // b is held to a range where the sum cannot overflow 64 bits either.
    const int64_t sum = static_cast<int64_t>(a) + std::clamp<int64_t>(b, kMin - kMax, kMax - kMin);
    return static_cast<int32_t>(std::clamp(sum, kMin, kMax));
}

// Truncated towards zero, the way whole numbers are shown from floats; NaN, infinities and
// anything from the limits of int outwards give 0 rather than wrapping.
inline int Truncated(double v) {
    if (!std::isfinite(v) || v >= 2147483647.0 || v <= -2147483648.0) return 0;
    return static_cast<int>(std::trunc(v));
}

inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

}  // namespace ss
