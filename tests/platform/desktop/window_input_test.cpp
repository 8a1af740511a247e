// What the window's events turn into: key names, pointer events and typing into the focused
// field.
#include "platform/desktop/window_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "support/test_world.h"

namespace ss {
namespace {

struct KeyCase {
    const char* platform;
    const char* engine;
    // GoogleTest finds this by argument lookup and prints the platform's key name for a failing
    // case instead of raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.platform; }
};

class RenderKeyNames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RenderKeyNames, AreUpperCaseWithUnderscores) {
    EXPECT_EQ(WindowInput::KeyName(GetParam().platform), GetParam().engine);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderKeyNames,
                         ::testing::Values(KeyCase{"a", "A"}, KeyCase{"F3", "F3"}, KeyCase{"Space", "SPACE"},
                                           KeyCase{"Return", "RETURN"}, KeyCase{"Escape", "ESCAPE"},
                                           KeyCase{"Left Shift", "LEFT_SHIFT"},
                                           KeyCase{"Keypad Enter", "KEYPAD_ENTER"}));

// Gives each test a hidden window and a world with one input field. If no window can be made, the
// ASSERT leaves SetUp early, GoogleTest skips the test body, and TearDown still runs on pointers
// that may be null.
class RenderWindowInput : public ::testing::Test {
 protected:
    void SetUp() override {
        WindowOptions options;
        options.hidden = true;
        window_ = Window::Create(options);
        ASSERT_NE(window_, nullptr) << "no GL window (is there a display?)";
        t_ = std::make_unique<test::TestWorld>();
        t_->world.GetSystem<EventSystem>();
        t_->world.LoadSceneJson(
            R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Name", "components": [
              {"type": "RectTransform", "sizeDelta": [600, 100]}, {"type": "Image"},
              {"type": "InputField", "characterLimit": 5}]}]}]})");
        field_ = t_->world.Find("Canvas/Name")->GetComponent<InputField>();
    }
    void TearDown() override {
        // The world goes before the window, the reverse of the order SetUp made them in.
        t_.reset();
        window_.reset();
    }
    std::unique_ptr<Window> window_;
    std::unique_ptr<test::TestWorld> t_;
    InputField* field_ = nullptr;
};

TEST_F(RenderWindowInput, KeysReachTheInputStateOncePerPressNotPerRepeat) {
    WindowInput input(*window_);
    input.Key("F3", true);
    input.Key("F3", true, true);  // held: the platform repeats it
    t_->RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown("F3"));
    // No new event arrives before this frame, so the key still counts as held while its down edge,
    // which lasts one frame, is over.
    t_->RunFrames(1);
    EXPECT_TRUE(Input::GetKey("F3"));
    EXPECT_FALSE(Input::GetKeyDown("F3"));
    input.Key("F3", false);
    t_->RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp("F3"));
    EXPECT_FALSE(Input::GetKey("F3"));
}

TEST_F(RenderWindowInput, TypingGoesToTheFocusedFieldOnly) {
    WindowInput input(*window_);
    input.TypeText("lost");
    EXPECT_EQ(field_->text, "");  // nothing has the focus
    // A click on the field in screen pixels gives it the focus.
    input.Pointer(PointerPhase::Down, EventSystem::ScreenPointOf(field_->GetObject()));
    input.Pointer(PointerPhase::Up, EventSystem::ScreenPointOf(field_->GetObject()));
    t_->RunFrames(1);
    // An ASSERT, because everything typed below depends on the click having given the focus.
    ASSERT_TRUE(field_->IsFocused());
    // Called after each change of focus, here when the field gains it and below when RETURN takes
    // it away, before more text is typed.
    input.FollowFocus();
    input.TypeText("Deniz");
    input.TypeText("!");  // past the field's limit of 5
    EXPECT_EQ(field_->text, "Deniz");
    // The press and the repeat delete one character each: "Deniz" becomes "Deni", then "Den".
    // Unlike the key state in the test above, editing does respond to repeats.
    input.Key("BACKSPACE", true);
    input.Key("BACKSPACE", true, true);  // holding it keeps deleting
    EXPECT_EQ(field_->text, "Den");
    input.Key("RETURN", true);
    EXPECT_FALSE(field_->IsFocused());
    input.FollowFocus();
    input.TypeText("x");
    EXPECT_EQ(field_->text, "Den");
}

}  // namespace
}  // namespace ss
