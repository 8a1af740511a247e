// Service text on its way to the screen: control characters and broken UTF-8 are dropped and
// the length is capped at a character boundary.
#include <gtest/gtest.h>

#include <string>

#include "game/community/ShownText.h"

namespace ss {
namespace {

TEST(ShownText, CleansAndCaps) {
    struct Case {
        std::string in;
        size_t cap;
        std::string out;
    } cases[] = {
        {"Hello, world", 200, "Hello, world"},
        {"line\nbreak\r\ttab", 200, "linebreaktab"},
        {std::string("nul\0here", 8), 200, "nulhere"},
        {"esc\x1b[31mred\x7f", 200, "esc[31mred"},
        {"Çağrı ☃", 200, "Çağrı ☃"},
        {"Çağrı", 3, "Çağ"},
        {"abc\xff\xfe", 200, "abc"},
        {"\xc3", 200, ""},      // a cut sequence
        {"\xc0\xaf", 200, ""},  // an overlong slash
        {"a\xc2\x85"
         "b",
         200, "ab"},                  // a C1 control (next line)
        {"\xed\xa0\x80x", 200, "x"},  // a lone surrogate
        {std::string(500, 'x'), 200, std::string(200, 'x')},
        {"", 200, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, ShownText::Clean(c.in, c.cap)) << c.in;
}

}  // namespace
}  // namespace ss
