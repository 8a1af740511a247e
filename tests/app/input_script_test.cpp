/*
 * Tests the parser of input scripts, which turns lines of time, event and arguments into a list of
 * events. One test reads a script with each kind of event and checks order and values; the other
 * feeds it broken lines and checks the message for each.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

TEST(InputScript, ReadsEveryEventKindInTimeOrder) {
    std::string error;
    // The 2.5 s line comes first here but must end up fourth, after the events at 0.5, 1 and 1.5
    // s.
    auto events = InputScript::Parse(
        "# a comment line\n"
        "2.5 up 10 20\n"
        "0.5 click Canvas/Menu/Play   # trailing comment\n"
        "1 down 100 200.5\n"
        "1.5 drag 110 205\n"
        "3 key space\n"
        "4 type \"Canvas/Name Field\" Ada Lovelace\n"
        "\n",
        "s.txt", error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 6u);
    auto& e = *events;
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Click);
    EXPECT_EQ(e[0].path, "Canvas/Menu/Play");
    EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Down);
    EXPECT_EQ(e[1].position, Vec2(100, 200.5f));
    EXPECT_EQ(e[2].kind, ScriptEvent::Kind::Drag);
    EXPECT_EQ(e[3].kind, ScriptEvent::Kind::Up);
    EXPECT_DOUBLE_EQ(e[3].time, 2.5);
    EXPECT_EQ(e[4].key, "SPACE");
    // The quotes let a path contain a space; what follows them is the text to type, spaces
    // included.
    EXPECT_EQ(e[5].path, "Canvas/Name Field");
    EXPECT_EQ(e[5].text, "Ada Lovelace");
}

TEST(InputScript, MalformedLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Empty lines count towards the line number, hence s.txt:2 for the third case. 1e39 fits a
    // double but exceeds a float's largest value, about 3.4e38.
    for (const Case& c :
         {Case{"abc click X", "s.txt:1: expected a time"}, Case{"1 jump", "s.txt:1: unknown event 'jump'"},
          Case{"\n1 down 5", "s.txt:2: down: expected x and y"},
          Case{"1 click", "s.txt:1: click: expected an object path"},
          Case{"-1 key A", "s.txt:1: expected a time"}, Case{"1 up 1 2 3", "s.txt:1: up: unexpected text"},
          // Not numbers a script can mean: a NaN time would also break the ordering.
          Case{"nan click X", "s.txt:1: expected a time"}, Case{"inf click X", "s.txt:1: expected a time"},
          Case{"1 down nan 5", "s.txt:1: down: expected x and y"},
          Case{"1 drag 5 -inf", "s.txt:1: drag: expected x and y"},
          Case{"1 up 1e39 5", "s.txt:1: up: expected x and y"}}) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", error)) << c.text;
        // Only the start of the message is compared, so more detail may follow it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace ss
