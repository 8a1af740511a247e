#pragma once
// A one-line text entry. A click focuses it (through the EventSystem, which also routes the
// front end's typed text to the focused field); a press elsewhere, Submit or another field
// taking the focus ends the edit. Text is UTF-8; characterLimit counts characters (code
// points), 0 for no limit.
//
// Every change of the text runs onValueChanged with the new text; the end of an edit runs
// onEndEdit with the text. The text is mirrored into textComponent, and the placeholder
// object is shown exactly while the text is empty (kept in step every frame, so direct
// writes to `text` show too, though they notify no one). Main thread only.
#include <string>
#include <vector>

#include "platform/core/binding.h"
#include "platform/ui/selectable.h"

namespace ss {

class Text;

class InputField : public Selectable {
 public:
    std::string text;
    Text* textComponent = nullptr;
    Object* placeholder = nullptr;
    int characterLimit = 0;
    std::vector<Binding> onValueChanged;  // called with the new text
    std::vector<Binding> onEndEdit;       // called with the text

    // False (and nothing changes) when not interactable.
    bool Focus();
    bool IsFocused() const;

    // Typing: only while focused. Control characters are dropped; the limit cuts the rest.
    void InsertText(const std::string& typed);
    void Backspace();  // removes the last character
    void Submit();     // ends the edit and gives up the focus

    // Programmatic changes, focused or not; the limit applies.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    // What a scripted "type" does: the text, then the end of the edit, as if typed and entered.
    void SetTextAndSubmit(const std::string& value);

    void OnPointerClick(const PointerEvent&) override;
    void OnFrame() override { ShowState(); }

 protected:
    void OnCreate() override { ShowState(); }
    void OnEnable() override { ShowState(); }
    void OnDisable() override;

 private:
    friend class EventSystem;
    void OnFocusLost();  // the event system moved the focus away
    void ChangeText(std::string value, bool notify);
    void ShowState();
};

}  // namespace ss
