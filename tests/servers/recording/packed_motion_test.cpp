// The SQLite store's packed motion text: every text of the 16 symbols comes back byte for byte,
// anything else is kept as text, and bytes that are no packed form are refused.
#include "servers/recording/packed_motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "protocol/motion_text.h"

namespace ss::server {
namespace {

// Takes motion texts through two packers and one unpacker: PackMotionText and PackMotionDigits
// write different forms, and UnpackMotionText must tell them apart from the bytes alone. The digit
// form is smaller but accepts fewer spellings. ReadMotionDigits packs and parses in one pass, so
// it is held against ParseUploadText for the samples and against PackMotionDigits for the bytes.
TEST(PackedMotion, TextsComeBackByteForByteAtHalfTheSize) {
    for (const std::string& text :
         std::vector<std::string>{"", "x", "1.5x2x-3x0x0x0x1x7x", "1.23E-05x1e+07x-0.5x", "0123456789.-+eEx",
                                  std::string(10001, '9')}) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto packed = PackMotionText(text);
        ASSERT_TRUE(packed);
        // One leading byte, then two symbols to a byte, rounded up: 10001 nines take 1 + 5001 =
        // 5002 bytes, and the empty text takes 1.
        EXPECT_EQ(1 + (text.size() + 1) / 2, packed->size());
        // Starts non-empty so that unpacking has to replace the string; appending to it would
        // fail, even for the empty text.
        std::string back = "left over";
        ASSERT_TRUE(UnpackMotionText(*packed, back));
        EXPECT_EQ(text, back);
    }
}

TEST(PackedMotion, OtherSymbolsStayTextAndBrokenFormsAreRefused) {
    // The explicit length keeps the zero byte inside the string; without it the text would end at
    // "1x", which does pack.
    for (const std::string& text :
         std::vector<std::string>{"1.5x2 x", "nanx", "1,5x", std::string("1x\0x", 4), "1.5X", "1.5xX", "a1x"})
        EXPECT_FALSE(PackMotionText(text)) << text;
    std::string back;
    // A lone \x01 is refused although the empty text also packs to a single byte, so length alone
    // does not decide.
    for (const std::string& packed : std::vector<std::string>{
             std::string(), std::string("\x02\x12", 2), std::string("\x01", 1), std::string("\x01\x1f", 2)})
        EXPECT_FALSE(UnpackMotionText(packed, back)) << packed.size();
}

// The motion texts of the bundled recordings: what the game uploads.
std::vector<std::string> BundledMotion() {
    std::ifstream in(SS_SOURCE_DIR "/content/recordings/results.json");
    std::vector<std::string> out;
    // at() throws on an entry without posRot, so a changed file fails the test instead of quietly
    // shrinking the set.
    for (const auto& r : nlohmann::json::parse(in)) out.push_back(r.at("posRot").get<std::string>());
    return out;
}

TEST(PackedMotion, TheDigitFormGivesBackTheGamesTextsInAboutThreeQuarters) {
    std::vector<std::string> texts = BundledMotion();
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : std::vector<std::string>{
             "", "0x", "-0x", "1.5x2x-3x0x0x0x1x7x", "1.23E-05x1.234568E+07x-4.263256E-14x0.0006731451x",
             "007x0.000x123456789x12345678.9x-0.0000000001x99999999999.9x9E+99x1E-00x11x"})
        texts.push_back(text);
    // Every shape in every column, and back again.
    std::string mixed;
    // Gives "0x", "-919.25x", "-838.25x", "757.25x" and so on. The sign changes with a period of 3
    // and the fraction with one of 5; neither shares a factor with the eight values of a sample,
    // so each column meets both signs and both endings.
    for (int i = 0; i < 64; ++i)
        mixed += (i % 3 ? "-" : "") + std::to_string(i * 7919 % 1000) + (i % 5 ? ".25x" : "x");
    texts.push_back(mixed);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const auto packed = PackMotionDigits(text);
        ASSERT_TRUE(packed);
        std::string back = "left over";
        ASSERT_TRUE(UnpackMotionText(*packed, back));
        EXPECT_EQ(text, back);
        // Only bundled texts can be this long; the ones added above stay under 1000 characters. A
        // text of 10000 must pack below 4000 bytes, where the half-size form takes 5001.
        if (text.size() > 1000) {
            EXPECT_LT(packed->size(), text.size() * 4 / 10) << "at most four fifths of the half-size form";
        }
    }
}

TEST(PackedMotion, OtherTextsTakeTheHalfSizeFormAndBrokenDigitFormsAreRefused) {
    for (const std::string& text : std::vector<std::string>{
             "1.5", "1.5x2", "5.x", ".5x", "1e-05x", "1E5x", "1E+5x", "1E+123x", "+1x", "xx", "1xx",
             "1234567890123x", "0.1234567890123x", "1.5x2 x", "--1x", "1.5Ex"}) {
        // Refusal here is about spelling, not about being a number: "1e-05x" is readable and made
        // of packable symbols, but the digit form takes the exponent as "1E-05x".
        EXPECT_FALSE(PackMotionDigits(text)) << text;
        std::vector<protocol::MotionSample> samples;
        EXPECT_FALSE(ReadMotionDigits(text, samples)) << text;
    }
    // Each variant damages one valid form: a byte cut off, a zero byte added, only four bytes
    // left, the second byte changed, the last byte changed. The added zero must not pass as
    // padding.
    const std::string good = *PackMotionDigits("1.5x2x-3x0x0x0x1x7x");
    std::string back;
    for (const std::string& packed : std::vector<std::string>{
             good.substr(0, good.size() - 1), good + '\0', good.substr(0, 4),
             good.substr(0, 1) + '\x09' + good.substr(2), good.substr(0, good.size() - 1) + '\xff'})
        EXPECT_FALSE(UnpackMotionText(packed, back)) << packed.size();
}

// One pass reads the samples and packs: it must read as the protocol's reader does, and refuse
// whatever that refuses.
TEST(PackedMotion, ReadingWhilePackingGivesTheProtocolsSamples) {
    // The added rows sit at number limits: 1E+39 is beyond a 32-bit float, 1E-60 is below its
    // smallest, and 16777217 is 2^24 + 1, the first whole number it cannot hold. Both readers have
    // to round and refuse alike.
    std::vector<std::string> texts = BundledMotion();
    for (const std::string& text : std::vector<std::string>{
             "1.5x2x-3x0x0x0x1x7x", "1.23E-05x1E+30x-4.263256E-14x0.0006731451x0x0x0.7071068x11x",
             "1E+39x0x0x0x0x0x1x0x", "1E-60x0x0x0x0x0x1x0x", "0x0x0x0x0x0x1x12x", "0x0x0x0x0x0x1x7.5x",
             "0x0x0x0x0x0x1x-1x", "0x0x0x0x0x0x1x", "", "0x0x0x0x0x0x1x0x1x",
             "16777217x0.1234567891x0x0x0x0x1x0x"})
        texts.push_back(text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        std::vector<protocol::MotionSample> expected, got;
        std::string error;
        const bool ok = protocol::ParseUploadText(text, expected, error);
        const auto packed = ReadMotionDigits(text, got);
        if (!ok) {
            EXPECT_FALSE(packed);
            continue;
        }
        ASSERT_TRUE(packed);
        ASSERT_EQ(expected.size(), got.size());
        // Compares bits rather than values, so a zero of the wrong sign fails too, which == would
        // let pass.
        EXPECT_EQ(0, std::memcmp(expected.data(), got.data(), expected.size() * sizeof expected[0]));
        EXPECT_EQ(*PackMotionDigits(text), *packed);
    }
}

}  // namespace
}  // namespace ss::server
