// The SQLite store's packed motion text: every text of the 16 symbols comes back byte for byte,
// anything else is kept as text, and bytes that are no packed form are refused.
#include "servers/recording/packed_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ss::server {
namespace {

TEST(PackedMotion, TextsComeBackByteForByteAtHalfTheSize) {
    for (const std::string& text :
         std::vector<std::string>{"", "x", "1.5x2x-3x0x0x0x1x7x", "1.23E-05x1e+07x-0.5x", "0123456789.-+eEx",
                                  std::string(10001, '9')}) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto packed = PackMotionText(text);
        ASSERT_TRUE(packed);
        EXPECT_EQ(1 + (text.size() + 1) / 2, packed->size());
        std::string back = "left over";
        ASSERT_TRUE(UnpackMotionText(*packed, back));
        EXPECT_EQ(text, back);
    }
}

TEST(PackedMotion, OtherSymbolsStayTextAndBrokenFormsAreRefused) {
    for (const std::string& text :
         std::vector<std::string>{"1.5x2 x", "nanx", "1,5x", std::string("1x\0x", 4), "1.5X", "1.5xX", "a1x"})
        EXPECT_FALSE(PackMotionText(text)) << text;
    std::string back;
    for (const std::string& packed : std::vector<std::string>{
             std::string(), std::string("\x02\x12", 2), std::string("\x01", 1), std::string("\x01\x1f", 2)})
        EXPECT_FALSE(UnpackMotionText(packed, back)) << packed.size();
}

}  // namespace
}  // namespace ss::server
