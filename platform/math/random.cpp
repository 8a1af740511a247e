#include "platform/math/random.h"

#include <algorithm>

namespace ss {

namespace {

// Every seed uses the same stream, so a seed alone names a sequence.
constexpr uint64_t kStream = 54;
constexpr uint64_t kMultiplier = 6364136223846793005ULL;

}  // namespace

void Random::Reseed(uint32_t seed) {
    state_ = 0;
    inc_ = (kStream << 1u) | 1u;
    NextUInt32();
    state_ += seed;
    NextUInt32();
}

uint32_t Random::NextUInt32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::NextInclusive(int a, int b) {
    if (b < a) std::swap(a, b);
    // Span minus one fits in 32 bits even for the whole int range.
    const auto spanMinusOne = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    uint32_t offset;
    if (spanMinusOne == UINT32_MAX) {
        offset = NextUInt32();
    } else {
        // Reject the few lowest draws that would make some results likelier than others.
        const uint32_t span = spanMinusOne + 1u;
        const uint32_t threshold = (0u - span) % span;
        uint32_t r;
        do {
            r = NextUInt32();
        } while (r < threshold);
        offset = r % span;
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(offset));
}

int Random::NextExclusive(int a, int b) {
    if (b <= a) return a;
    return NextInclusive(a, b - 1);
}

float Random::UnitFromBits(uint32_t bits) {
    // 24 bits are all a float holds exactly; dividing by 2^24 - 1 reaches 1 itself.
    return static_cast<float>(bits >> 8u) / 16777215.0f;
}

float Random::NextValue() { return UnitFromBits(NextUInt32()); }

float Random::NextFloat(float a, float b) {
    const float v = NextValue();
    // Exact at both ends (v = 0 gives a, v = 1 gives b); clamped against rounding in between.
    const float r = (1.0f - v) * a + v * b;
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

Random& Random::Global() {
    static Random global;
    return global;
}

}  // namespace ss
