#pragma once
// Developer pose panel: steps the live figure through every status value (no bound either way)
// and tries two poses; the label shows the status name, or its number when it has none.
// Main thread only.
#include "game/figure/RagdollController.h"
#include "platform/core/behaviour.h"

namespace ss {

class CharacterManager;
class Text;

class CustomPos : public Behaviour {
 public:
    CharacterManager* m_CharacterManager = nullptr;  // the roster whose figure the panel drives
    Text* m_currentText = nullptr;                   // the status label
    Status m_tempStatus = Status::turn;

    void UpButton();
    void DownButton();
    void Pose1();  // grab_tuck, held
    void Pose2();  // airwalk, held

 protected:
    void OnCreate() override;

 private:
    CharacterManager* Roster() const;
    void Apply();
    void Label();
};

}  // namespace ss
