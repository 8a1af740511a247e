/*
 * Steps a status value by one or jumps to a fixed pose, then applies it to the live figure. Each
 * button changes m_tempStatus first, because Apply and Label both read it. The two pose buttons go
 * on to mark the figure as pressed and start a turn on the roster; no button here ends that turn.
 */
#include "game/figure/CustomPos.h"

#include "game/flow/CharacterManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(CustomPos, Behaviour) {
    c.Field("m_CharacterManager", &CustomPos::m_CharacterManager);
    c.Field("m_currentText", &CustomPos::m_currentText);
    c.Operation("UpButton", &CustomPos::UpButton);
    c.Operation("DownButton", &CustomPos::DownButton);
    c.Operation("Pose1", &CustomPos::Pose1);
    c.Operation("Pose2", &CustomPos::Pose2);
}

void CustomPos::OnCreate() {
    m_tempStatus = Status::turn;
    Label();
}

CharacterManager* CustomPos::Roster() const {
    return m_CharacterManager ? m_CharacterManager : CharacterManager::_instance;
}

// With no live figure the chosen status is kept, and the callers still update the label, so the
// panel can show a status that no figure has.
void CustomPos::Apply() {
    RagdollController* figure = CharacterManager::LivePlayer();
    if (!figure) {
        Log::WarnOnce("CustomPos: no live figure to pose");
        return;
    }
    figure->CustomTurn(m_tempStatus);
}

void CustomPos::Label() {
    if (m_currentText) m_currentText->text = StatusName(m_tempStatus);
}

void CustomPos::UpButton() {
    m_tempStatus = static_cast<Status>(static_cast<int>(m_tempStatus) + 1);
    Apply();
    Label();
}

void CustomPos::DownButton() {
    m_tempStatus = static_cast<Status>(static_cast<int>(m_tempStatus) - 1);
    Apply();
    Label();
}

void CustomPos::Pose1() {
    m_tempStatus = Status::grab_tuck;
    Apply();
    Label();
    CharacterManager* roster = Roster();
    // By now the status and label have changed; without a roster or its m_TempCharacter just the
    // hold is left out.
    if (!roster || !roster->m_TempCharacter) return;
    if (auto* figure = CharacterManager::LivePlayer()) figure->m_Press = true;
    roster->Turn(true);
}

// The numbering is the reverse of the Pose component, where Pose1 is airwalk and Pose2 is
// grab_tuck.
void CustomPos::Pose2() {
    m_tempStatus = Status::airwalk;
    Apply();
    Label();
    CharacterManager* roster = Roster();
    if (!roster || !roster->m_TempCharacter) return;
    if (auto* figure = CharacterManager::LivePlayer()) figure->m_Press = true;
    roster->Turn(true);
}

}  // namespace ss
