#pragma once
// Taps on UI objects where they are drawn, through the real input queue, as a player's finger.
#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "support/test_world.h"

namespace ss::test {

// Why a press at the centre of the object as drawn would not reach it; "" when it would.
inline std::string WhyNotPressable(World& world, const std::string& path) {
    Object* o = world.Find(path);
    if (!o) return path + " does not exist";
    if (!o->ActiveInHierarchy()) return path + " is hidden";
    Object* hit = world.GetSystem<EventSystem>().Raycast(EventSystem::ScreenPointOf(*o));
    if (!hit) return path + " is not a target";
    if (EventSystem::ReceiverFor(*hit) != o) return path + " is covered by " + hit->Path();
    return "";
}

// A press and a release at the object's centre, one frame each. The caller checks
// WhyNotPressable first where a covered button would be a fault.
inline void Tap(TestWorld& t, const std::string& path) {
    Object* o = t.world.Find(path);
    if (!o) return;
    const Vec2 at = EventSystem::ScreenPointOf(*o);
    Input::QueuePointer(PointerPhase::Down, at);
    t.RunFrames(1);
    Input::QueuePointer(PointerPhase::Up, at);
    t.RunFrames(1);
}

}  // namespace ss::test
