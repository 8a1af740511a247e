// Which trampoline models show for each stored grade.
#include <gtest/gtest.h>

#include "game/field/TrambolinGift.h"
#include "platform/core/scene_data_error.h"
#include "platform/prefs/prefs.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Both lists are indexed by grade: the R models are the playable ones, the P models the previews.
constexpr const char* kScene = R"({"objects": [
    {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "R0"}, {"name": "R1"}, {"name": "R2"},
    {"name": "Gifts", "components": [{"type": "TrambolinGift",
      "trambolins": ["P0", "P1", "P2"], "trambolinsReal": ["R0", "R1", "R2"]}]}]})";

// Grade g shows R at g and P at g + 1. Grade 1 lights P2 and R1, giving 001010. Grades outside 0
// to 2 are pulled to the nearest end, so 7 acts as 2 and -3 as 0.
TEST(TrambolinGiftTest, ShowsThePlayableGradeAndThePreviewOfTheNext) {
    const struct {
        int grade;
        const char* shown;  // in the order P0 P1 P2 R0 R1 R2
    } cases[] = {
        {0, "010100"},  {1, "001010"}, {2, "000001"},  // top grade: no preview
        {7, "000001"},  // a damaged store shows the top grade rather than nothing
        {-3, "010100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        TestWorld t;
        // Stored before loading, because the models are chosen during the load; no frame is run
        // here.
        Prefs::SetInt("giftTrambolin", c.grade);
        t.world.LoadSceneJson(kScene);
        ASSERT_NE(nullptr, TrambolinGift::_instance);
        std::string shown;
        for (const char* name : {"P0", "P1", "P2", "R0", "R1", "R2"})
            shown += t.world.Find(name)->ActiveSelf() ? '1' : '0';
        EXPECT_EQ(c.shown, shown);
    }
}

TEST(TrambolinGiftTest, RedrawsWhenTheGradeChanges) {
    TestWorld t;
    t.world.LoadSceneJson(kScene);
    Prefs::SetInt("giftTrambolin", 2);
    // Storing a grade does not redraw by itself within this test, so the check is called by hand.
    // R0 and P1 are the pair of grade 0 and must go.
    TrambolinGift::_instance->CheckTrambolin();
    EXPECT_FALSE(t.world.Find("R0")->ActiveSelf());
    EXPECT_FALSE(t.world.Find("P1")->ActiveSelf());
    EXPECT_TRUE(t.world.Find("R2")->ActiveSelf());
}

// The error comes out of the load itself, before any frame.
TEST(TrambolinGiftTest, TooFewModelsIsASceneDataError) {
    TestWorld t;
    EXPECT_THROW(t.world.LoadSceneJson(R"({"objects": [{"name": "P0"}, {"name": "R0"},
        {"name": "Gifts", "components": [{"type": "TrambolinGift",
          "trambolins": ["P0"], "trambolinsReal": ["R0"]}]}]})"),
                 SceneDataError);
}

}  // namespace
}  // namespace ss::test
