/*
 * Edits a line of UTF-8 text and keeps its display in step. Typing, deleting and the setters all
 * go through ChangeText, which applies the limit, stores the text, updates the display and then
 * notifies. The focus itself lives in the EventSystem: Focus and Submit ask it to move, and it
 * calls back OnFocusLost, which runs the end-of-edit bindings.
 */
#include "platform/ui/input_field.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(InputField, Selectable) {
    c.Field("text", &InputField::text);
    c.Field("textComponent", &InputField::textComponent);
    c.Field("placeholder", &InputField::placeholder);
    c.Field("characterLimit", &InputField::characterLimit);
    c.Field("onValueChanged", &InputField::onValueChanged);
    c.Field("onEndEdit", &InputField::onEndEdit);
}

namespace {

// In UTF-8 every byte of a character after its first has the form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Keeps at most `limit` code points (0: no limit).
std::string Truncate(std::string s, int limit) {
    if (limit <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuationByte(s[i])) continue;
        // Cuts at the first byte of the character over the limit, so no character is split: with a
        // limit of 2, "a€b" is cut at "b", byte 4.
        if (++count > limit) {
            s.resize(i);
            break;
        }
    }
    return s;
}

std::string WithoutControlCharacters(const std::string& s) {
    std::string out;
    // The cast matters where char is signed: bytes of multi-byte characters would be negative and
    // dropped as control characters. Tabs and line breaks go, which keeps the text on one line.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

}  // namespace

bool InputField::Focus() {
    if (!IsInteractable()) return false;
    GetWorld().GetSystem<EventSystem>().SetFocus(this);
    return true;
}

bool InputField::IsFocused() const {
    // Without an event system in the world, no field counts as focused.
    const EventSystem* es = GetWorld().FindSystem<EventSystem>();
    return es && es->Focused() == this;
}

void InputField::InsertText(const std::string& typed) {
    if (!IsFocused() || !IsInteractable()) return;
    // Typed text goes at the end, and the limit then applies to old and new text together.
    ChangeText(text + WithoutControlCharacters(typed), true);
}

void InputField::Backspace() {
    if (!IsFocused() || !IsInteractable() || text.empty()) return;
    std::string s = text;
    while (!s.empty() && IsContinuationByte(s.back())) s.pop_back();
    // Takes the lead byte after the loop has taken the rest: for "€" the loop removes two bytes
    // and this removes the third.
    if (!s.empty()) s.pop_back();
    ChangeText(std::move(s), true);
}

void InputField::Submit() {
    if (IsFocused()) GetWorld().GetSystem<EventSystem>().SetFocus(nullptr);
}

void InputField::SetText(const std::string& value) { ChangeText(value, true); }

void InputField::SetTextWithoutNotify(const std::string& value) { ChangeText(value, false); }

void InputField::SetTextAndSubmit(const std::string& value) {
    ChangeText(value, true);
    // When focused, giving up the focus runs onEndEdit through OnFocusLost; otherwise it has to be
    // run here.
    if (IsFocused())
        GetWorld().GetSystem<EventSystem>().SetFocus(nullptr);  // ends the edit
    else
        InvokeAll(onEndEdit, OpArg(text));
}

void InputField::OnPointerClick(const PointerEvent&) { Focus(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    // A hidden field keeps no focus; hiding is not an end of edit the game asked for.
    if (EventSystem* es = GetWorld().FindSystem<EventSystem>(); es && es->Focused() == this) {
        // Cleared directly, because SetFocus would call OnFocusLost and run onEndEdit.
        es->focused_ = {};
    }
}

void InputField::OnFocusLost() { InvokeAll(onEndEdit, OpArg(text)); }

void InputField::ChangeText(std::string value, bool notify) {
    value = Truncate(std::move(value), characterLimit);
    // Compared after the cut, so typing "d" after "abc" with a limit of 3 notifies no one. The
    // display is still refreshed, as `text` may have been written directly.
    if (value == text) {
        ShowState();
        return;
    }
    text = std::move(value);
    // Shown before notifying, so the bindings find the text and its display already up to date.
    ShowState();
    if (notify) InvokeAll(onValueChanged, OpArg(text));
}

void InputField::ShowState() {
    if (textComponent) textComponent->text = text;
    // This runs every frame, so SetActive is called only when the placeholder's state has to
    // change.
    if (placeholder && placeholder->ActiveSelf() != text.empty()) placeholder->SetActive(text.empty());
}

}  // namespace ss
