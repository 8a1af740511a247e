/*
 * Simulated presses, drags and releases drive buttons, toggles and input fields on one canvas, and
 * the tests check the widgets' state together with the operations their bindings reached. A
 * receiver on a separate object keeps a `calls` list of short strings, so a test wires a widget to
 * it, acts, and compares the list. The list grows through a test, so an expectation covers what
 * happened since the start or the last clear. Input fields get a second fixture layer that builds
 * a ready field with its text and placeholder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

class UiWidgets : public UiFixture {
 protected:
    UiWidgets() : canvas_(MakeCanvas()) {
        Object& r = world().CreateObject("Receiver");
        receiver = r.AddComponent<UiBindingTarget>();
    }
    // The operation is given by name, so a wrong name shows only when the widget fires. Without an
    // argument the widget's own value is passed on, as with "TakeBool" on a toggle; a given
    // argument replaces it, as with "TakeText" and "fixed".
    Binding To(const std::string& operation, OpArg arg = {}) {
        Binding b;
        b.target = &receiver->GetObject();
        b.operation = operation;
        b.arg = arg;
        return b;
    }
    // Every button made here reports the same "Ping". A test that must tell two buttons apart
    // replaces `onClick` on one of them.
    Button& MakeButton(const std::string& name, Rect r) {
        auto* b = Box(canvas_, name, r).AddComponent<Button>();
        b->onClick = {To("Ping")};
        return *b;
    }
    Object& canvas() { return canvas_; }

    UiBindingTarget* receiver = nullptr;

 private:
    Object& canvas_;
};

// A click needs press and release on the same button. (100, 100) and (150, 120) lie on the first
// button, (700, 100) on the other, which spans 600 to 1000, and (900, 900) on neither.
TEST_F(UiWidgets, ButtonClicksOnPressAndReleaseOverItWhenInteractable) {
    const struct {
        const char* what;
        bool interactable, groupInteractable;
        Vec2 press, release;
        int clicks;
    } cases[] = {
        {"press and release on it", true, true, {100, 100}, {150, 120}, 1},
        {"not interactable", false, true, {100, 100}, {100, 100}, 0},
        {"group above says no", true, false, {100, 100}, {100, 100}, 0},
        {"released on nothing", true, true, {100, 100}, {900, 900}, 0},
        {"released on the other button", true, true, {100, 100}, {700, 100}, 0},
        {"pressed on the other button", true, true, {700, 100}, {100, 100}, 0},
    };
    Button& button = MakeButton("Button", {0, 0, 400, 200});
    Button& other = MakeButton("Other", {600, 0, 400, 200});
    other.onClick = {To("TakeText", "other")};
    // The group is put on the button's own object, so the third row also shows that a group
    // governs the object it sits on.
    CanvasGroup* group = button.GetObject().AddComponent<CanvasGroup>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver->calls.clear();
        // Both flags are set in every row, since the rows share one button and a false would
        // otherwise carry over into the next.
        button.interactable = c.interactable;
        group->interactable = c.groupInteractable;
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(c.clicks, std::count(receiver->calls.begin(), receiver->calls.end(), "Ping"));
        // Some rows press or release on the other button, yet it must stay silent too: half a
        // click counts for neither.
        EXPECT_EQ(0, std::count(receiver->calls.begin(), receiver->calls.end(), "text other"));
    }
}

// The pressed state follows the hold, not the pointer's place: dragging off the button keeps it,
// and the release clears it even where no click results.
TEST_F(UiWidgets, ButtonShowsPressedOnlyWhileHeld) {
    Button& button = MakeButton("Button", {0, 0, 400, 200});
    Press({100, 100});
    EXPECT_TRUE(button.IsPressed());
    Drag({900, 900});
    EXPECT_TRUE(button.IsPressed());
    Release({900, 900});
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(UiWidgets, BindingsReachTheirOperationWithTheirOwnOrTheWidgetsArgument) {
    Button& button = MakeButton("Button", {0, 0, 400, 200});
    Binding named = To("TakeInt", 3);
    named.component = "UiBindingTarget";
    Binding missing = To("NoSuchOperation");
    // Bindings run in list order, and the failing one stands in the middle so that the last proves
    // the run went on.
    button.onClick = {To("Ping"), missing, named};
    Click(button.GetObject());
    // A binding that leads nowhere is logged and the others still run.
    EXPECT_EQ((std::vector<std::string>{"Ping", "int 3"}), receiver->calls);

    receiver->calls.clear();
    // The toggle starts at y 400, clear of the button's 0 to 200, so its click can't add a "Ping".
    auto* toggle = Box(canvas(), "Toggle", {0, 400, 200, 200}).AddComponent<Toggle>();
    toggle->onValueChanged = {To("TakeBool"), To("TakeText", "fixed")};
    Click(toggle->GetObject());
    EXPECT_EQ((std::vector<std::string>{"bool true", "text fixed"}), receiver->calls);
}

TEST_F(UiWidgets, ToggleFlipsOnClickShowsItsGraphicAndReportsTheNewState) {
    Object& box = Box(canvas(), "Toggle", {0, 0, 200, 200});
    Object& check = Box(box, "Check", {50, 50, 100, 100});
    auto* toggle = box.AddComponent<Toggle>();
    toggle->graphic = &check;
    toggle->onValueChanged = {To("TakeBool")};
    // The toggle starts off, and the check mark is expected to be hidden once a frame has run.
    Frame();
    EXPECT_FALSE(check.ActiveSelf());

    Click(box);  // a press on the check mark goes to the toggle
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check.ActiveSelf());
    // The check mark is showing now and covers 50 to 150 both ways, so this press lands on the
    // child and must still flip the toggle.
    Click({100, 100});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check.ActiveSelf());
    EXPECT_EQ((std::vector<std::string>{"bool true", "bool false"}), receiver->calls);

    // The silent setter changes the state and the graphic but adds no call, which is why the count
    // at the end is still two.
    toggle->SetIsOnWithoutNotify(true);
    toggle->SetIsOn(true);  // no change, no call
    EXPECT_TRUE(check.ActiveSelf());
    toggle->interactable = false;
    Click(box);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(2u, receiver->calls.size());
}

class UiInputField : public UiWidgets {
 protected:
    // The base constructor has already made the canvas and the receiver. Changes are reported with
    // the field's text and the end of an edit with the fixed word "end", so one list shows both
    // kinds of event in order. The closing frame lets the new components start before a test acts.
    UiInputField() {
        Object& o = Box(canvas(), "Name", {0, 0, 600, 100});
        Object& shown = Placed(o, "Text", {0, 0, 600, 100});
        placeholder = &Placed(o, "Placeholder", {0, 0, 600, 100});
        placeholder->AddComponent<Text>()->text = "Your name";
        field = o.AddComponent<InputField>();
        field->textComponent = shown.AddComponent<Text>();
        field->placeholder = placeholder;
        field->onValueChanged = {To("TakeText")};
        field->onEndEdit = {To("TakeText", "end")};
        Frame();
    }
    InputField* field = nullptr;
    Object* placeholder = nullptr;
};

// Each insertion gives one call, however many characters it holds, and the line break is dropped:
// "Ay\n" gives "Ay", "la" makes "Ayla", and Backspace leaves "Ayl". The refused "lost" leaves no
// trace in the list.
TEST_F(UiInputField, ClickFocusesTypingEditsAndAPressElsewhereEndsTheEdit) {
    field->InsertText("lost");  // not focused yet
    EXPECT_EQ("", field->text);
    EXPECT_TRUE(placeholder->ActiveSelf());

    Click(field->GetObject());
    EXPECT_TRUE(field->IsFocused());
    // Focus is kept in two places, the field's own flag and the event system, and they have to
    // agree.
    EXPECT_EQ(field, events().Focused());
    field->InsertText("Ay\n");
    field->InsertText("la");
    field->Backspace();
    EXPECT_EQ("Ayl", field->text);
    EXPECT_EQ("Ayl", field->textComponent->text);
    EXPECT_FALSE(placeholder->ActiveSelf());

    Click({900, 900});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ((std::vector<std::string>{"text Ay", "text Ayla", "text Ayl", "text end"}), receiver->calls);
}

// The limit counts characters, not bytes: "çağrı" has five characters in eight UTF-8 bytes, and
// the three that fit take five bytes. Backspace on "çağ" must remove both bytes of "ğ", or broken
// text would remain.
TEST_F(UiInputField, LimitCountsCharactersAndBackspaceRemovesWholeOnes) {
    field->characterLimit = 3;
    field->Focus();
    field->InsertText("çağrı");
    EXPECT_EQ("çağ", field->text);
    field->Backspace();
    EXPECT_EQ("ça", field->text);
    field->Backspace();
    field->Backspace();
    field->Backspace();  // nothing left: no change, no call
    EXPECT_EQ("", field->text);
    EXPECT_TRUE(placeholder->ActiveSelf());
    EXPECT_EQ((std::vector<std::string>{"text çağ", "text ça", "text ç", "text "}), receiver->calls);
}

// Submitting drops the focus, and losing the focus also ends an edit, so the two paths must not
// both report it. Each of the three texts is followed by exactly one "text end".
TEST_F(UiInputField, SubmitAndScriptedTypingEndTheEditOnce) {
    field->Focus();
    field->InsertText("Ada");
    field->Submit();
    EXPECT_FALSE(field->IsFocused());
    field->SetTextAndSubmit("Bob");  // not focused: still one end of edit
    field->Focus();
    field->SetTextAndSubmit("Cem");  // focused: the end of edit comes with losing the focus
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(
        (std::vector<std::string>{"text Ada", "text end", "text Bob", "text end", "text Cem", "text end"}),
        receiver->calls);
}

TEST_F(UiInputField, FocusMovesBetweenFieldsAndSkipsThoseNotInteractable) {
    // The second field has no bindings, so the single "text end" can come only from the first.
    auto* second = Box(canvas(), "Second", {0, 200, 600, 100}).AddComponent<InputField>();
    field->Focus();
    Click(second->GetObject());
    EXPECT_TRUE(second->IsFocused());
    EXPECT_EQ((std::vector<std::string>{"text end"}), receiver->calls);  // the first ended its edit

    field->interactable = false;
    EXPECT_FALSE(field->Focus());
    Click(field->GetObject());
    EXPECT_FALSE(field->IsFocused());
}

}  // namespace
}  // namespace ss::test
