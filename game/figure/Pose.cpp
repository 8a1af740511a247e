/*
 * Maps a pose number to a status and holds it on the live figure. A press reads the selection and
 * calls the matching method; each of these goes through Hold, and a release ends the turn on the
 * roster. The methods are also registered operations, and the touch controller calls the first two
 * itself, so a hold can begin without OnPointerDown.
 */
#include "game/figure/Pose.h"

#include "game/flow/CharacterManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(Pose, Behaviour) {
    c.Field("value", &Pose::value);
    c.Field("m_tempStatus", &Pose::m_tempStatus);
    c.Operation("Pose1", &Pose::Pose1);
    c.Operation("Pose2", &Pose::Pose2);
    c.Operation("Pose3", &Pose::Pose3);
    c.Operation("Pose4", &Pose::Pose4);
    c.Operation("Pose5", &Pose::Pose5);
    c.Operation("Pose6", &Pose::Pose6);
    c.Operation("Pose7", &Pose::Pose7);
}

void Pose::OnStart() { m_tempStatus = Status::turn; }

void Pose::OnPointerDown(const PointerEvent&) {
    // Read at every press, so a new selection counts from the next press on.
    value = PrefManager::GetPoseSelected();
    switch (value) {
        case 1:
            Pose1();
            break;
        case 2:
            Pose2();
            break;
        case 3:
            Pose3();
            break;
        case 4:
            Pose4();
            break;
        case 5:
            Pose5();
            break;
        case 6:
            Pose6();
            break;
        case 7:
            Pose7();
            break;
        default:
            break;  // no pose: the touch controller starts the plain spin
    }
}

void Pose::OnPointerUp(const PointerEvent&) {
    // Runs whatever the selection is, so it also ends a plain spin that this class did not start.
    if (CharacterManager* roster = CharacterManager::_instance) roster->Turn(false);
}

void Pose::Pose1() { Hold(Status::airwalk); }
void Pose::Pose2() { Hold(Status::grab_tuck); }
void Pose::Pose3() { Hold(Status::leg_grab_tuck); }
void Pose::Pose4() { Hold(Status::relaxed); }
void Pose::Pose5() { Hold(Status::fallup); }
void Pose::Pose6() { Hold(Status::pos6); }
void Pose::Pose7() { Hold(Status::pos7); }

void Pose::Hold(Status s) {
    // Stored before the figure check, so it records the last pose asked for even when there was no
    // figure to take it.
    m_tempStatus = s;
    RagdollController* figure = CharacterManager::LivePlayer();
    if (!figure) {
        // Before the first attempt there is nobody to pose.
        Log::WarnOnce("Pose: no live figure to pose");
        return;
    }
    // The status and the press flag are in place before Turn starts the hold.
    figure->CustomTurn(s);
    figure->m_Press = true;
    CharacterManager::_instance->Turn(true);
}

}  // namespace ss
