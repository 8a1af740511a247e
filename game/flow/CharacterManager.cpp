#include "game/flow/CharacterManager.h"

#include <string>

#include "game/ads/EventVariables.h"
#include "game/figure/RagdollController.h"
#include "game/flow/GameManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/TimeRecorder.h"
#include "game/screens/UIManager.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"

namespace ss {

CharacterManager* CharacterManager::_instance = nullptr;

namespace {
constexpr const char* kUnlockedKey = "UnlockedCharacter";
constexpr float kDeadTimeScale = 0.3f;
// Twice the real frame time per frame: from 1 the slow-down takes about 0.35 s whatever the scale.
constexpr float kDeadSlowRate = 2.0f;
// The live copy lies back, facing the camera.
constexpr float kSpawnPitch = -80.0f;
constexpr float kSpawnYaw = 180.0f;

std::string UnlockedKey(int index) { return kUnlockedKey + std::to_string(index); }

RagdollController* RagdollOf(Object* figure) {
    return figure ? figure->GetComponent<RagdollController>() : nullptr;
}

void SetHipsKinematic(RagdollController* ragdoll, bool kinematic) {
    if (ragdoll && ragdoll->m_Hips) ragdoll->m_Hips->isKinematic = kinematic;
}
}  // namespace

SS_REGISTER(CharacterManager, Behaviour) {
    c.Field("m_Characters", &CharacterManager::m_Characters);
    c.Field("m_CharacterId", &CharacterManager::m_CharacterId);
    c.Field("m_TempCharacter", &CharacterManager::m_TempCharacter);
    c.Field("m_TempPosY", &CharacterManager::m_TempPosY);
    c.Operation("CharacterUnlocked", &CharacterManager::CharacterUnlocked);
    c.Operation("HideAllCharacters", &CharacterManager::HideAllCharacters);
    c.Operation("Active", &CharacterManager::Active);
    c.Operation("RightCharacter", &CharacterManager::RightCharacter);
    c.Operation("LeftCharacter", &CharacterManager::LeftCharacter);
    c.Operation("Reset", &CharacterManager::Reset);
    c.Operation("Die", &CharacterManager::Die);
    c.Operation("DieGround", &CharacterManager::DieGround);
    c.Operation("Turn", &CharacterManager::Turn);
}

SS_STATIC_RESET(CharacterManager) { CharacterManager::_instance = nullptr; }

void CharacterManager::CheckData(DataCheck& check) const {
    if (m_Characters.empty()) check.Fail("m_Characters", "needs at least one character");
    for (size_t i = 0; i < m_Characters.size(); ++i)
        if (!m_Characters[i]) check.Fail("m_Characters", "entry " + std::to_string(i) + " is empty");
}

void CharacterManager::OnCreate() {
    _instance = this;
    m_CharacterId = SavedCharacter();
    CharacterUnlocked(m_CharacterId);
    // Roster characters are menu models: parked, moved by nobody, no game logic.
    for (Object* character : m_Characters) {
        if (!character) continue;
        character->SetActive(false);
        RagdollController* ragdoll = RagdollOf(character);
        SetHipsKinematic(ragdoll, true);
        if (ragdoll) ragdoll->SetEnabled(false);
    }
    Show(m_CharacterId, true);
}

void CharacterManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

int CharacterManager::RosterIndex(int stored) const {
    const int n = static_cast<int>(m_Characters.size());
    if (n == 0) return 0;
    return ((stored % n) + n) % n;
}

// Not taken modulo: that would hand out (and unlock, at creation) whichever character the
// remainder names. A stored choice outside the roster goes back to the first character, the one
// every player has, and is stored so.
int CharacterManager::SavedCharacter() {
    const int stored = PrefManager::GetCharacter();
    if (stored >= 0 && stored < static_cast<int>(m_Characters.size())) return stored;
    Log::Warn("CharacterManager: stored character ", stored, " is outside the roster; back to 0");
    PrefManager::SetCharacter(0);
    return 0;
}

void CharacterManager::Show(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(m_Characters.size())) return;
    if (Object* character = m_Characters[static_cast<size_t>(index)]) character->SetActive(on);
}

void CharacterManager::CharacterUnlocked(int /*charid*/) { Prefs::SetInt(UnlockedKey(m_CharacterId), 1); }

void CharacterManager::HideAllCharacters() {
    for (Object* character : m_Characters)
        if (character) character->SetActive(false);
}

void CharacterManager::Active() {
    if (m_Characters.empty()) {
        Log::Warn("CharacterManager: no characters to spawn");
        return;
    }
    // The saved choice, which is not the one in view when the player browsed onto a locked one.
    const int saved = SavedCharacter();
    Object* original = m_Characters[static_cast<size_t>(saved)];
    if (!original) {
        Log::Warn("CharacterManager: character ", saved, " is missing");
        return;
    }
    // Parked first, so the copy is made inactive and comes alive only once it is in place.
    original->SetActive(false);
    Object& copy = GetWorld().Instantiate(*original, &GetObject());
    m_TempCharacter = &copy;
    ++attempt_;
    copy.GetTransform().SetPositionAndRotation(Vec3{0, m_TempPosY, 0},
                                               Quat::Euler(kSpawnPitch, kSpawnYaw, 0));
    copy.SetActive(true);
    RagdollController* ragdoll = RagdollOf(&copy);
    if (!ragdoll) {
        Log::Warn("CharacterManager: character ", saved, " has no ragdoll controller");
        return;
    }
    SetHipsKinematic(ragdoll, false);
    ragdoll->SetEnabled(true);
}

void CharacterManager::RightCharacter() { Browse(+1); }
void CharacterManager::LeftCharacter() { Browse(-1); }

void CharacterManager::Browse(int step) {
    const int n = static_cast<int>(m_Characters.size());
    if (n == 0) return;
    Show(m_CharacterId, false);
    m_CharacterId = RosterIndex(m_CharacterId + n + step);
    Show(m_CharacterId, true);

    UIManager* ui = UIManager::_instance;
    if (!ui) Log::WarnOnce("CharacterManager: no screen manager for the locked screen");
    if (Prefs::GetInt(UnlockedKey(m_CharacterId)) == 1) {
        PrefManager::SetCharacter(m_CharacterId);
        if (ui) ui->HideLocked();
    } else if (ui) {
        ui->ShowLocked();
    }
}

void CharacterManager::Reset() {
    if (!m_TempCharacter) return;
    GetWorld().Destroy(*m_TempCharacter);
    m_TempCharacter = nullptr;
}

void CharacterManager::Die() {}

void CharacterManager::DieGround() {
    // A won level cannot be lost, and an attempt ends once: every further touch of the same
    // figure (each body part lands on its own) changes nothing.
    if (GameManager::_instance && GameManager::_instance->win) return;
    RagdollController* live = LiveRagdoll();
    if (live && live->dead) return;
    if (failLoggedAttempt_ == attempt_) return;
    failLoggedAttempt_ = attempt_;
    if (EventVariables* events = EventVariables::_instance) {
        float seconds = 0;
        if (TimeRecorder::_instance) {
            seconds = TimeRecorder::_instance->timer;
        } else {
            Log::WarnOnce("CharacterManager: no scene clock; level failures are logged at 0 s");
        }
        events->LevelFail(seconds);
    } else {
        Log::WarnOnce("CharacterManager: no analytics behaviour; level failure not logged");
    }

    // The tutorial level cannot be lost.
    if (PrefManager::GetLevel() <= 0) return;
    if (RagdollController* ragdoll = live) {
        ragdoll->Die();
        // A won level, a bonus level and a boss respawn keep the figure in play: no lost panel
        // over a level that goes on.
        if (!ragdoll->dead) return;
    }
    if (UIManager* ui = UIManager::_instance; ui && ui->lostPanel) {
        ui->lostPanel->SetActive(true);
    } else {
        Log::WarnOnce("CharacterManager: no lost panel to show");
    }
}

void CharacterManager::Turn(bool turn) {
    if (RagdollController* ragdoll = LiveRagdoll()) ragdoll->Turn(turn);
}

Transform* CharacterManager::GetHips() {
    RagdollController* ragdoll = LiveRagdoll();
    if (!ragdoll || !ragdoll->m_Hips) return nullptr;
    return &ragdoll->m_Hips->GetTransform();
}

RagdollController* CharacterManager::LiveRagdoll() const { return RagdollOf(m_TempCharacter); }

void CharacterManager::OnFrame() {
    RagdollController* ragdoll = LiveRagdoll();
    if (!ragdoll || !ragdoll->dead) return;
    // Real time, so the slow-down runs at the same pace however far the scale has sunk.
    Time::SetTimeScale(
        MoveTowards(Time::TimeScale(), kDeadTimeScale, kDeadSlowRate * Time::UnscaledDeltaTime()));
}

}  // namespace ss
