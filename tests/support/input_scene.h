#pragma once
// Scene pieces for the input and pose behaviours: the roster with the fixture figure as its live
// copy, a full-screen transparent touch surface carrying `behaviours`, and the tutorial widgets of
// the screen manager.
#include <string>

#include "platform/core/pointer_event.h"
#include "platform/input/input.h"
#include "support/ragdoll_fixture.h"

namespace ss::test {

// The figure stays where the scene put it: the roster only parks its (bare) roster entry.
inline const char* kRosterWithLiveFigure = R"(
    {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Roster/Spare"],
        "m_TempCharacter": "Figure"}], "children": [{"name": "Spare"}]})";

// `behaviours`: the component list after the surface's rect and image, e.g. {"type": "Pose"}.
inline std::string TouchSurface(const std::string& behaviours) {
    return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Touch", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "color": [1, 1, 1, 0]}, )" +
           behaviours + R"(]}]})";
}

inline const char* kTutorialScreens = R"(
    {"name": "UI", "components": [{"type": "UIManager", "TutTurn": "TutTurn", "TutTurn2": "TutTurn2",
        "timerTut": "TimerTut", "finalPanel": "Final"}]},
    {"name": "TutTurn"}, {"name": "TutTurn2", "active": false}, {"name": "Final", "active": false},
    {"name": "TimerTut", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]})";

inline constexpr const char* kScreensFirst = R"("UIManager", "GameManager")";

inline void Press(Vec2 at) { Input::QueuePointer(PointerPhase::Down, at); }
inline void DragTo(Vec2 at) { Input::QueuePointer(PointerPhase::Drag, at); }
inline void Release(Vec2 at) { Input::QueuePointer(PointerPhase::Up, at); }

}  // namespace ss::test
