/*
 * Two-component float vector held as a plain value, with componentwise arithmetic, lengths and an
 * interpolation that relies on Clamp01 from mathf.h.
 */
#pragma once
#include <cmath>

#include "platform/math/mathf.h"

namespace ss {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison without tolerance: a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;

    // Saves the square root when only comparing: {3, 4} gives 25, to be held against a squared
    // limit.
    float SqrLength() const { return x * x + y * y; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Zero stays zero rather than becoming NaN.
    Vec2 Normalized() const {
        // {3, 4} has length 5 and gives {0.6, 0.8}; a length of 1e-8 or less, or NaN, gives zero.
        float l = Length();
        return l > 1e-8f ? *this / l : Vec2{};
    }

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
inline constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
// t is clamped to [0, 1].
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace ss
