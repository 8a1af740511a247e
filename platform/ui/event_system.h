#pragma once
// Hands this frame's pointer events to the UI. Create it once per World before running frames:
//   World::Current().GetSystem<EventSystem>();
// In the frame's input phase it takes Input::FramePointerEvents() in order:
//   press:   raycasts for the topmost raycast-target graphic under the pointer (see UiDrawOrder;
//            disabled graphics, inactive objects and subtrees whose CanvasGroup does not block
//            raycasts are skipped). The receiver is the object hit, or, when that object has no
//            live behaviour (a label on a button), its nearest ancestor inside the canvas that
//            has one. Every live behaviour on the receiver gets OnPointerDown. A press
//            elsewhere takes the focus from the focused input field.
//   drag:    every live behaviour on the object that got the press gets OnPointerDrag, wherever
//            the pointer is now.
//   release: the object that got the press gets OnPointerUp even if the pointer left it;
//            then, if the release is over that same object, its selectables get
//            OnPointerClick (a button clicks only if interactable at that moment).
// The pressed object is held weakly: once it is destroyed or inactive it gets nothing more.
// Screen positions are pixels with the origin at the top left, y down. Main thread only.
#include <map>

#include "platform/core/engine_system.h"
#include "platform/core/pointer_event.h"
#include "platform/core/weak_ref.h"

namespace ss {

class InputField;
class Object;

class EventSystem : public EngineSystem {
 public:
    void Input() override;
    void SceneUnloading() override;

    // The topmost raycast target under a screen point; null over nothing.
    Object* Raycast(Vec2 screenPosition) const;
    // Which object pointer events for a hit go to (see above).
    static Object* ReceiverFor(Object& hit);
    // The object that got the press of a pointer that is still down; null otherwise.
    Object* PressedObject(int pointerId = 0) const;

    // The input field that typed text goes to; null when none has the focus.
    InputField* Focused() const { return focused_.Get(); }
    // Moves the focus (null: none). The field that loses it ends its edit.
    void SetFocus(InputField* field);

    // The centre of a UI object's rect, in screen pixels (what a scripted click presses).
    static Vec2 ScreenPointOf(const Object& object);
    // Between canvas coordinates of the design resolution and screen pixels, letterboxed.
    static Vec2 CanvasToScreen(Vec2 canvasPoint);
    static Vec2 ScreenToCanvas(Vec2 screenPoint);

 private:
    friend class InputField;  // drops its focus silently when hidden
    void Dispatch(const PointerEvent& e);

    std::map<int, WeakRef<Object>> pressed_;
    WeakRef<InputField> focused_;
};

}  // namespace ss
