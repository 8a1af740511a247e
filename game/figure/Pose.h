#pragma once
// The in-game pose button: a press holds the pose the player selected in the pose shop
// ("Poseselected" 1..7), a release ends the hold. Selection 0 (no pose) does nothing here; the
// touch controller on the same surface starts the plain spin then. Main thread only.
#include "game/figure/RagdollController.h"
#include "platform/core/behaviour.h"

namespace ss {

class Pose : public Behaviour {
 public:
    int value = 0;                       // the selection read at the last press
    Status m_tempStatus = Status::turn;  // the status of the last pose set

    // Each sets its pose status on the live figure as a held status and starts a hold; 0.01 s
    // later the spin routine moves the figure to the next status value.
    void Pose1();  // airwalk
    void Pose2();  // grab_tuck
    void Pose3();  // leg_grab_tuck
    void Pose4();  // relaxed
    void Pose5();  // fallup
    void Pose6();  // pos6
    void Pose7();  // pos7

    void OnStart() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

 private:
    void Hold(Status s);
};

}  // namespace ss
