/*
 * Feeds scripted events into the game frame by frame. DeliverDue walks the script with next_ and
 * hands each due event to Deliver, which looks up paths and converts canvas positions at that
 * moment, against the scene as it then is. An event whose object can't be found is logged and
 * dropped, not tried again.
 */
#include "app/script_player.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace ss {

// Releases come first, so a key scripted in two successive frames goes up before it goes down
// again. The loop stops at the first event not yet due, so script_ must be in time order: with
// times 0.5 and then 0.3, the second waits until 0.5.
void ScriptPlayer::DeliverDue(double until) {
    for (const std::string& k : keysToRelease_) Input::QueueKey(k, false);
    keysToRelease_.clear();
    while (next_ < script_.size() && script_[next_].time <= until) Deliver(script_[next_++]);
}

void ScriptPlayer::Deliver(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::Click: {
            Object* o = world_.Find(e.path);
            if (!o || !o->ActiveInHierarchy()) {
                Log::Warn("input script line ", e.line, ": no active object at ", e.path);
                return;
            }
            Vec2 p = EventSystem::ScreenPointOf(*o);
            Input::QueuePointer(PointerPhase::Down, p);
            Input::QueuePointer(PointerPhase::Up, p);
            return;
        }
        case ScriptEvent::Kind::Down:
            Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(e.position));
            return;
        case ScriptEvent::Kind::Drag:
            Input::QueuePointer(PointerPhase::Drag, EventSystem::CanvasToScreen(e.position));
            return;
        case ScriptEvent::Kind::Up:
            Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(e.position));
            return;
        case ScriptEvent::Kind::Key:
            Input::QueueKey(e.key, true);
            keysToRelease_.push_back(e.key);
            return;
        case ScriptEvent::Kind::Type: {
            Object* o = world_.Find(e.path);
            InputField* field = o ? o->GetComponent<InputField>() : nullptr;
            if (!field) {
                Log::Warn("input script line ", e.line, ": no input field at ", e.path);
                return;
            }
            // The text is set on the field itself and bypasses the input queue.
            field->SetTextAndSubmit(e.text);
            return;
        }
    }
}

}  // namespace ss
