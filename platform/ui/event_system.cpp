/*
 * Routes pointer events to UI objects and keeps track of the focused input field. A press picks a
 * receiver through Raycast and ReceiverFor and stores it per pointer id; drags and the release
 * then go to that stored object rather than to what lies under the pointer. Both the pressed
 * objects and the focus are weak references. Callbacks can change the scene at many points, so
 * liveness is tested again between steps.
 */
#include "platform/ui/event_system.h"

#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw_order.h"

namespace ss {

namespace {

bool HasLiveBehaviour(const Object& o) {
    for (Behaviour* b : o.GetComponents<Behaviour>())
        if (b->IsActiveAndEnabled()) return true;
    return false;
}

// Taken before the first call: a callback may add, remove or disable behaviours.
template <class T>
std::vector<WeakRef<T>> LiveOn(const Object& o) {
    // Weak references let a behaviour destroyed by an earlier callback read as null; one added
    // during the delivery does not get this event.
    std::vector<WeakRef<T>> out;
    for (T* t : o.GetComponents<T>())
        if (t->IsActiveAndEnabled()) out.emplace_back(t);
    return out;
}

void Deliver(Object& o, const PointerEvent& e) {
    for (auto& ref : LiveOn<Behaviour>(o)) {
        Behaviour* b = ref.Get();
        if (!b || !b->IsActiveAndEnabled()) continue;
        switch (e.phase) {
            case PointerPhase::Down:
                b->OnPointerDown(e);
                break;
            case PointerPhase::Drag:
                b->OnPointerDrag(e);
                break;
            case PointerPhase::Up:
                b->OnPointerUp(e);
                break;
        }
    }
}

bool Live(const Object* o) { return o && !o->IsDestroyed() && o->ActiveInHierarchy(); }

}  // namespace

void EventSystem::Input() {
    // Copied: a callback may queue input or load a scene.
    const std::vector<PointerEvent> events = Input::FramePointerEvents();
    for (const PointerEvent& e : events) Dispatch(e);
}

void EventSystem::SceneUnloading() {
    // Dropping the presses means a pointer still held gets no drag or release in the next scene.
    // The focus is cleared without OnFocusLost, so no end-of-edit bindings run.
    pressed_.clear();
    focused_ = {};
}

Object* EventSystem::Raycast(Vec2 screenPosition) const {
    const std::vector<UiDrawOrder::Item> items = UiDrawOrder::Build(World::Current());
    // The draw order runs from bottom to top, so walking it backwards meets the topmost graphic
    // first. A graphic that is skipped lets the search go on to those beneath it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Object& o = it->graphic->GetObject();
        if (!it->graphic->raycastTarget || !CanvasGroup::BlocksRaycasts(o)) continue;
        // Converted per item, because root canvases may have different reference resolutions.
        const Vec2 canvasPoint = it->canvas->Scaler().ScreenToCanvas(screenPosition);
        if (RectTransform::ContainsCanvasPoint(o, canvasPoint)) return &o;
    }
    return nullptr;
}

Object* EventSystem::ReceiverFor(Object& hit) {
    const Canvas* root = Canvas::RootOf(hit);
    for (Object* o = &hit; o; o = o->Parent()) {
        if (HasLiveBehaviour(*o)) return o;
        // Tested after the behaviour check, so the root canvas object itself can be the receiver
        // but nothing above it can.
        if (root && o == &root->GetObject()) break;
    }
    return &hit;
}

Object* EventSystem::PressedObject(int pointerId) const {
    auto it = pressed_.find(pointerId);
    return it == pressed_.end() ? nullptr : it->second.Get();
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field) return;
    // The new focus is stored before the old field is told, so its end-of-edit bindings already
    // see it unfocused, and a focus they set themselves is not overwritten.
    focused_ = field;
    if (old) old->OnFocusLost();
}

void EventSystem::Dispatch(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down: {
            Object* hit = Raycast(e.position);
            Object* receiver = hit ? ReceiverFor(*hit) : nullptr;
            // Pressing the focused field itself keeps its focus; any other press, even on nothing,
            // ends the edit before the press is delivered.
            if (InputField* f = Focused(); f && &f->GetObject() != receiver) SetFocus(nullptr);
            // A press on nothing stores null, so the drags and release that follow it reach no
            // one.
            pressed_[e.pointerId] = receiver;
            if (receiver) Deliver(*receiver, e);
            break;
        }
        case PointerPhase::Drag: {
            Object* o = PressedObject(e.pointerId);
            if (Live(o)) Deliver(*o, e);
            break;
        }
        case PointerPhase::Up: {
            Object* o = PressedObject(e.pointerId);
            // Removed before any callback, so PressedObject gives null for this pointer during
            // OnPointerUp and OnPointerClick.
            pressed_.erase(e.pointerId);
            if (!Live(o)) break;
            // What the pointer is over at the release, before any callback moves things.
            Object* hit = Raycast(e.position);
            const bool over = hit && ReceiverFor(*hit) == o;
            Deliver(*o, e);
            // The release callbacks may have destroyed or deactivated the object, in which case
            // there is no click.
            if (!over || !Live(o)) break;
            for (auto& ref : LiveOn<Selectable>(*o))
                if (Selectable* s = ref.Get(); s && s->IsActiveAndEnabled()) s->OnPointerClick(e);
            break;
        }
    }
}

Vec2 EventSystem::ScreenPointOf(const Object& object) {
    const Canvas* root = Canvas::RootOf(object);
    // An object outside any canvas is mapped with the default design resolution.
    const CanvasScaler scaler = root ? root->Scaler() : CanvasScaler::ForScreen();
    return scaler.CanvasToScreen(RectTransform::CanvasCenterOf(object));
}

Vec2 EventSystem::CanvasToScreen(Vec2 canvasPoint) {
    return CanvasScaler::ForScreen().CanvasToScreen(canvasPoint);
}

Vec2 EventSystem::ScreenToCanvas(Vec2 screenPoint) {
    return CanvasScaler::ForScreen().ScreenToCanvas(screenPoint);
}

}  // namespace ss
