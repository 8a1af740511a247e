// The motion text shared by the game and the recording server: float writing and strict
// reading, sample and upload texts, and the strict reading of a whole upload.
#include "protocol/motion_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ss::protocol {
namespace {

// Seven significant digits are kept, with trailing zeros dropped. The exponent form starts below
// 0.0001 and from 1E+07 up, with at least two exponent digits: 1234567 stays plain, while 12345678
// is rounded to 1.234568E+07. Negative zero, and the tiny values here up to the smallest normal
// float, about 1.18E-38, are written as "0".
TEST(MotionText, FloatsAreWrittenInTheGeneralForm) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c :
         {Case{1.5f, "1.5"}, Case{2.0f, "2"}, Case{-3.0f, "-3"}, Case{0.0f, "0"}, Case{-0.0f, "0"},
          Case{0.0000123f, "1.23E-05"}, Case{0.00001f, "1E-05"}, Case{0.0001f, "0.0001"}, Case{0.1f, "0.1"},
          Case{1.0f / 3.0f, "0.3333333"}, Case{-0.7071068f, "-0.7071068"}, Case{1234567.0f, "1234567"},
          Case{12345678.0f, "1.234568E+07"}, Case{-2.5e10f, "-2.5E+10"}, Case{1e-40f, "0"},
          Case{-1.1754944e-38f, "0"}, Case{3.999999f, "3.999999"}, Case{3.9999999f, "4"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, FormatFloat(c.value));
    }
}

// The reader accepts more than the writer produces, such as a small "e" or a subnormal value, but
// the number must fill the whole text. Too large is refused while too small reads as zero: 1E+39
// exceeds the largest float, about 3.4E+38, and 1E-60 gives 0.
TEST(MotionText, FloatsAreReadWholeAndFinite) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    for (const Case& c : {Case{"1.5", true, 1.5f},
                          Case{"-3", true, -3.0f},
                          Case{"1.23E-05", true, 0.0000123f},
                          Case{"1e-05", true, 0.00001f},
                          Case{"1.234568E+07", true, 12345680.0f},
                          Case{"0", true, 0.0f},
                          Case{"9.99995E-41", true, 9.99995e-41f},
                          Case{"1E-60", true, 0.0f},
                          Case{"", false, 0},
                          Case{" 1", false, 0},
                          Case{"1 ", false, 0},
                          Case{"1.5abc", false, 0},
                          Case{"nan", false, 0},
                          Case{"NaN", false, 0},
                          Case{"inf", false, 0},
                          Case{"-inf", false, 0},
                          Case{"1E+39", false, 0},
                          Case{"+1", false, 0},
                          Case{"0x1p3", false, 0},
                          Case{"1,5", false, 0},
                          Case{"-", false, 0},
                          Case{".", false, 0}}) {
        SCOPED_TRACE(c.text);
        // 42 is no row's value, so a success that stores nothing fails the comparison below.
        float v = 42;
        EXPECT_EQ(c.ok, ParseFloat(c.text, v));
        if (c.ok) {
            // This comparison allows a few units in the last place; the next test demands
            // identical bits.
            EXPECT_FLOAT_EQ(c.value, v);
        }
    }
}

// Short texts are read by a quicker way than from_chars: it must give the very same float, for
// the texts we write and for the longer and odder ones a client may send.
TEST(MotionText, FloatsReadAsFromCharsReadsThem) {
    // Picked for the edges: missing digits beside the point, padded exponents, the ends of the
    // float range, and the integers around 2^24. From there floats can't hold every integer, so
    // 16777217 lies exactly between two of them.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "16777215",
                                      "16777216",
                                      "16777217",
                                      "1.6777217",
                                      "0.000000000001",
                                      "1e10",
                                      "1E+10",
                                      "9999999E10",
                                      "1234567E-10",
                                      "3.4028235E+38",
                                      "1E-45",
                                      "7.006492E-46",
                                      "0.1",
                                      "0.3",
                                      "2.2250738585072014E-308",
                                      "1E-000000000005",
                                      "25e0000000000000001"};
    // The fixed seed makes each run try the same texts, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    char buf[64];
    for (int i = 0; i < 200000; ++i) {
        // Floats of every magnitude, and ones where motion lies (within a few hundred metres).
        uint32_t bits = next();
        // The copy turns random bits into a float without breaking the aliasing rules.
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // Odd rounds take a random integer divided by 1e7 instead, which lies between about -214.7
        // and 214.7.
        if (i % 2) v = static_cast<float>(static_cast<int32_t>(next())) / 1e7f;
        // About one bit pattern in 256 is an infinity or a NaN, which has no number to write.
        if (!std::isfinite(v)) continue;
        // Precision runs from 1 to 9. It counts significant digits in the general form but digits
        // after the point in the scientific one, so round 6, scientific with precision 7, writes
        // eight digits.
        const int precision = 1 + i % 9;
        const auto format = i % 3 == 0 ? std::chars_format::scientific : std::chars_format::general;
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format, precision);
        ASSERT_EQ(std::errc(), ec);
        texts.emplace_back(buf, end);
    }
    // Short texts nearest to halfway between two floats of motion's and tiny magnitudes, which
    // a reader that rounds twice may round the wrong way.
    for (int i = 0; i < 100000; ++i) {
        // The shift leaves 23 random bits, a float's whole fraction, so the first factor is an
        // exact value from 1 to just under 2. The power of two then runs from -70 to 69.
        const float v = std::ldexp(1.0f + static_cast<float>(next() >> 9) * 0x1p-23f,
                                   static_cast<int>(next() % 140) - 70);
        // The midpoint of two neighbouring floats needs one bit more than a float has, so a double
        // holds it exactly. Writing it with 7 to 9 digits then gives a short text on or very near
        // the midpoint.
        const double halfway = (static_cast<double>(v) + std::nextafter(v, INFINITY)) / 2;
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, halfway, std::chars_format::scientific, 6 + i % 3);
        ASSERT_EQ(std::errc(), ec);
        texts.emplace_back(buf, end);
    }
    for (const std::string& text : texts) {
        float expected = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        float got = 0;
        // Only texts that from_chars reads whole and finite are compared. The two may differ on
        // the rest: from_chars reports 1E-60 as out of range, while ParseFloat reads it as 0.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(expected)) continue;
        ASSERT_TRUE(ParseFloat(text, got)) << text;
        // Bits are compared because == would take -0 and 0 for the same value.
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &got, sizeof b);
        ASSERT_EQ(a, b) << text;
    }
}

// Rounding to seven digits moves a value by at most half a unit in the seventh, which is 5e-7 of
// it at worst, when the digits start with 1. Zero gets no allowance at all. The largest float is
// rounded down to 3.402823E+38, so it stays finite when read back.
TEST(MotionText, WritingThenReadingKeepsSevenDigits) {
    for (float v : {0.0f, 1.0f, -1.0f, 0.123456789f, -98765.4321f, 3.14159265f, 1e-5f, 6.02e23f, -2.5e-29f,
                    std::numeric_limits<float>::max(), 0.70710678f}) {
        SCOPED_TRACE(v);
        const std::string text = FormatFloat(v);
        float back = 0;
        ASSERT_TRUE(ParseFloat(text, back)) << text;
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 5e-7f) << text;
        EXPECT_EQ(text, FormatFloat(back)) << "a second round gives the same text";
    }
}

// FormatSample puts 'x' between its eight values, and AppendSample adds one after the last, so
// samples can be joined with nothing more between them. The letter can't be mistaken for part of a
// number, since written floats use only digits, sign, point and E.
TEST(MotionText, SampleAndUploadTexts) {
    const MotionSample s{1.5f, 2, -3, 0, 0, 0, 1, 7};
    EXPECT_EQ("1.5x2x-3x0x0x0x1x7", FormatSample(s));
    std::string upload;
    AppendSample(upload, FormatSample(s));
    EXPECT_EQ("1.5x2x-3x0x0x0x1x7x", upload);
    AppendSample(upload, FormatSample(MotionSample{0, 0.0000123f, 0, 0, 0, 0.7071068f, 0.7071068f, 11}));
    EXPECT_EQ("1.5x2x-3x0x0x0x1x7x0x1.23E-05x0x0x0x0.7071068x0.7071068x11x", upload);

    // Every upload ends in the separator, so a reader has to expect this empty piece after the
    // last value.
    const auto pieces = Split("1x2x", 'x');
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ("", pieces[2]) << "the trailing separator leaves an empty last piece";
    EXPECT_EQ(1u, Split("", 'x').size());
}

// One bad value refuses the whole upload, and the message must say why. Values are counted from 1:
// "nan" stands third and the empty piece seventh. A ninth value, or only seven, breaks the rule of
// eight to a sample. The status must be a whole number within its range, so 12, -1 and 7.5 are
// refused.
TEST(MotionText, UploadsAreReadStrictly) {
    struct Case {
        std::string text;
        size_t samples;  // 0: refused
        const char* why;
    };
    const std::string one = "1.5x2x-3x0x0x0x1x7x";
    for (const Case& c :
         {Case{one, 1, ""}, Case{one + one, 2, ""}, Case{"", 0, "no samples"},
          Case{"1.5x2x-3x0x0x0x1x7", 0, "followed by 'x'"}, Case{one + "5x", 0, "whole samples"},
          Case{"1.5x2x-3x0x0x0x1x", 0, "whole samples"}, Case{"1.5x2xnanx0x0x0x1x7x", 0, "value 3"},
          Case{"1.5x2x-3x0x0x0x1x12x", 0, "status"}, Case{"1.5x2x-3x0x0x0x1x-1x", 0, "status"},
          Case{"1.5x2x-3x0x0x0x1x7.5x", 0, "status"}, Case{"1.5x2x-3x0x0x0xx7x", 0, "value 7"}}) {
        SCOPED_TRACE(c.text);
        std::vector<MotionSample> samples;
        std::string error;
        EXPECT_EQ(c.samples > 0, ParseUploadText(c.text, samples, error));
        if (c.samples > 0) {
            EXPECT_EQ(c.samples, samples.size());
            // The third and the eighth values are looked at to show that the pieces land in the
            // right members.
            EXPECT_FLOAT_EQ(-3.0f, samples[0].pz);
            EXPECT_EQ(7, samples[0].status);
        } else {
            EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        }
    }
}

}  // namespace
}  // namespace ss::protocol
