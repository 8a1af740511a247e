#pragma once
// Seedable random numbers that come out the same on every platform and standard library: a
// PCG32 generator (XSH-RR output, stream 54) with our own mapping onto ranges, never the
// std:: distributions, whose output differs between libraries. A fixed seed therefore replays
// a run exactly (headless --seed, tests).
//
// The static functions draw from one global generator (seed 0 until start-up seeds it); they
// and Global() are for the main thread only. Instances are independent and cheap to copy.
#include <cstdint>

namespace ss {

class Random {
 public:
    explicit Random(uint32_t seed = 0) { Reseed(seed); }

    void Reseed(uint32_t seed);

    uint32_t NextUInt32();
    // Uniform whole number from a to b, both ends included; the ends are swapped if b < a.
    int NextInclusive(int a, int b);
    // Uniform whole number in [a, b); a itself when b <= a.
    int NextExclusive(int a, int b);
    // Uniform in [0, 1], both ends included.
    float NextValue();
    // Uniform between a and b, both ends included (either order).
    float NextFloat(float a, float b);

    // The mapping NextValue() puts on a raw draw: 0 gives exactly 0, 0xFFFFFFFF exactly 1.
    static float UnitFromBits(uint32_t bits);

    // The global generator behind the functions below.
    static Random& Global();
    static void Seed(uint32_t seed) { Global().Reseed(seed); }
    static int RangeInclusive(int a, int b) { return Global().NextInclusive(a, b); }
    static int RangeExclusive(int a, int b) { return Global().NextExclusive(a, b); }
    static float Range(float a, float b) { return Global().NextFloat(a, b); }
    static float Value() { return Global().NextValue(); }

 private:
    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

}  // namespace ss
