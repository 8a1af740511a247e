#include "app/headless_runner.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace ss {

void HeadlessRunner::Deliver(const ScriptEvent& e) {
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
        case ScriptEvent::Kind::Down: Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(e.position)); return;
        case ScriptEvent::Kind::Drag: Input::QueuePointer(PointerPhase::Drag, EventSystem::CanvasToScreen(e.position)); return;
        case ScriptEvent::Kind::Up: Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(e.position)); return;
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
            field->SetTextAndSubmit(e.text);
            return;
        }
    }
}

uint64_t HeadlessRunner::Run() {
    const double dt = 1.0 / options_.frameRate;
    size_t next = 0;
    uint64_t frames = 0;
    // Whole frames until the session length is reached, counted so rounding never adds one.
    const auto total = static_cast<uint64_t>(std::ceil(options_.seconds * options_.frameRate - 1e-6));
    while (frames < total && !Application::QuitRequested()) {
        for (const std::string& k : keysToRelease_) Input::QueueKey(k, false);
        keysToRelease_.clear();
        // Events due by the end of this frame arrive in it.
        while (next < script_.size() && script_[next].time <= Time::RealTime() + dt * 0.5) Deliver(script_[next++]);
        world_.Frame(dt);
        ++frames;
    }
    return frames;
}

}  // namespace ss
