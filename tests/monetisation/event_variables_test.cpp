// The level events and the numbers they carry.
#include <gtest/gtest.h>

#include "monetisation/EventVariables.h"
#include "platform/prefs/prefs.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Stores a level, loads a scene with a single EventVariables component, calls its event methods
// and compares the lines they log. Start and fail report the stored level plus one, while complete
// reports it plus two, although the stored level does not change between the calls. LevelStart
// logs three lines and the other two methods log two each, so the whole list has seven, in call
// order.
TEST(EventVariablesTest, LevelEventsCarryTheOneBasedLevelAndTheTime) {
    const struct {
        int level;
        std::vector<std::string> expected;
    } cases[] = {
        {0,
         {"LevelStart fb_level=1", "progression Start LevelStart 1 score=1500", "Test TestParameter=0",
          "LevelFail fb_level=1 fb_description=2.5", "progression Fail LevelFail 1 score=1500",
          "LevelComplete fb_level=2 fb_description=12.25",
          "progression Complete LevelComplete 2 score=1500"}},
        {4,
         {"LevelStart fb_level=5", "progression Start LevelStart 5 score=1500", "Test TestParameter=0",
          "LevelFail fb_level=5 fb_description=2.5", "progression Fail LevelFail 5 score=1500",
          "LevelComplete fb_level=6 fb_description=12.25",
          "progression Complete LevelComplete 6 score=1500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A new world for each case lets the log begin empty, which comparing the whole list
        // depends on.
        TestWorld t;
        Prefs::SetInt("level", c.level);
        t.world.LoadSceneJson(R"({"objects": [{"name": "A", "components": [{"type": "EventVariables"}]}]})");
        ASSERT_NE(nullptr, EventVariables::_instance);
        EventVariables::_instance->LevelStart();
        // Both times have exact binary values, so they print without stray digits.
        EventVariables::_instance->LevelFail(2.5f);
        EventVariables::_instance->LevelComplete(12.25f);
        EXPECT_EQ(c.expected, EventVariables::Logged());
    }
}

TEST(EventVariablesTest, TestEventCarriesLevelCount) {
    TestWorld t;
    Prefs::SetInt("LevelCount", 7);
    t.world.LoadSceneJson(R"({"objects": [{"name": "A", "components": [{"type": "EventVariables"}]}]})");
    EventVariables::_instance->LevelStart();
    // Fatal on purpose, since the next line reads the third entry.
    ASSERT_EQ(3u, EventVariables::Logged().size());
    EXPECT_EQ("Test TestParameter=7", EventVariables::Logged()[2]);
}

}  // namespace
}  // namespace ss::test
