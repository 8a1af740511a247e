#include "game/flow/LevelManager.h"

#include <cstdint>
#include <limits>

#include "game/flow/GameManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/prefs/pref_batch.h"
#include "platform/prefs/prefs.h"

namespace ss {

LevelManager* LevelManager::_instance = nullptr;
int LevelManager::vall = 0;

namespace {
constexpr const char* kLevelKey = "level";
constexpr const char* kTrambolinKey = "trambolin";
constexpr int kHintedActivations = 3;  // the first three plays of a run show the left-right hint
constexpr double kFinalPanelDelayGameSeconds = 0.5;
constexpr int kBasePayoutStep = 200;  // the final panel's base payout: 200 x level + 200
constexpr int kGameScene = 0;

// A stored index from an older, longer list still names an entry: taken modulo the length.
int Wrap(int64_t index, size_t count) {
    if (count == 0) return 0;
    const int64_t n = static_cast<int64_t>(count);
    return static_cast<int>(((index % n) + n) % n);
}

// The stored index of a list, taken into the list and written back if it was outside.
int Stored(const char* key, size_t count) {
    const int stored = Prefs::GetInt(key);
    const int index = Wrap(stored, count);
    if (index != stored) {
        Log::Warn("LevelManager: stored ", key, " ", stored, " is outside the list; now ", index);
        Prefs::SetInt(key, index);
    }
    return index;
}

Object* At(const std::vector<Object*>& list, int index) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Wrap(index, list.size()))];
}

}  // namespace

void ResetLevelManagerStatics() {
    LevelManager::_instance = nullptr;
    LevelManager::vall = 0;
}

SS_REGISTER(LevelManager, Behaviour) {
    c.Field("m_MenuLevel", &LevelManager::m_MenuLevel);
    c.Field("m_Levels", &LevelManager::m_Levels);
    c.Field("m_Trambolins", &LevelManager::m_Trambolins);
    c.Field("m_LevelId", &LevelManager::m_LevelId);
    c.Field("giftCage", &LevelManager::giftCage);

    c.Operation("Active", &LevelManager::Active);
    c.Operation("LevelCompleted", &LevelManager::LevelCompleted);
    c.Operation("NextLevel", &LevelManager::NextLevel);
    c.Operation("NextLevelButton", &LevelManager::NextLevelButton);
    c.Operation("NextTrambolin", &LevelManager::NextTrambolin);
}

SS_STATIC_RESET(LevelManager) { ResetLevelManagerStatics(); }

void LevelManager::CheckData(DataCheck& check) const {
    if (m_Levels.empty()) check.Fail("m_Levels", "needs at least one level");
    if (m_Trambolins.empty()) check.Fail("m_Trambolins", "needs at least one trampoline");
    for (size_t i = 0; i < m_Levels.size(); ++i)
        if (!m_Levels[i]) check.Fail("m_Levels[" + std::to_string(i) + "]", "is not set");
    for (size_t i = 0; i < m_Trambolins.size(); ++i)
        if (!m_Trambolins[i]) check.Fail("m_Trambolins[" + std::to_string(i) + "]", "is not set");
}

void LevelManager::OnCreate() {
    _instance = this;
    // Brought into range once and stored so: the final panel, the payout, the stage text and the
    // hints then read the level that is played.
    m_LevelId = Stored(kLevelKey, m_Levels.size());
    m_TrambolinId = Stored(kTrambolinKey, m_Trambolins.size());
    for (Object* level : m_Levels) Show(level, false);
    for (Object* trambolin : m_Trambolins) Show(trambolin, false);
    Show(m_MenuLevel, true);
}

void LevelManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void LevelManager::Active() {
    Show(giftCage, false);
    UIManager* ui = UIManager::_instance;
    if (ui)
        ui->DeletePhoto();
    else
        Log::Warn("LevelManager: no screen manager; photo and hint left as they are");
    Show(At(m_Levels, m_LevelId), true);
    Show(At(m_Trambolins, m_TrambolinId), true);
    Show(m_MenuLevel, false);
    if (ui) {
        // The tutorial level always shows the hint; so do the first plays of a run.
        if (PrefManager::GetLevel() <= 0) Show(ui->TutLeftRight, true);
        if (vall < kHintedActivations) Show(ui->TutLeftRight, true);
    }
    ++vall;
}

void LevelManager::LevelCompleted() {
    if (GameManager* gm = GameManager::_instance) Show(gm->finalConfetti, true);
    StartRoutine(ShowFinalPanel());
}

// Game time: a pause between the win and the panel holds the panel back.
Routine LevelManager::ShowFinalPanel() {
    co_await WaitGameSeconds(kFinalPanelDelayGameSeconds);
    if (UIManager* ui = UIManager::_instance)
        ui->FinalPanelShow();
    else
        Log::Warn("LevelManager: no screen manager; the final panel cannot show");
}

void LevelManager::NextLevel() {
    UIManager* ui = UIManager::_instance;
    if (ui) Show(ui->finalPanel, false);
    Show(At(m_Levels, m_LevelId), false);
    m_LevelId = Wrap(static_cast<int64_t>(Wrap(m_LevelId, m_Levels.size())) + 1, m_Levels.size());
    PrefManager::SetLevel(m_LevelId);
    Show(At(m_Levels, m_LevelId), true);

    // Play starts on the new level in this scene, which the reload is about to replace. Should
    // that call already have replaced the scene (outside a frame), there is nothing left to do.
    WeakRef<Component> self(this);
    if (GameManager* gm = GameManager::_instance) {
        gm->PlayButton();
        if (!self) return;
        if (GameManager* now = GameManager::_instance) now->win = false;
    } else {
        Log::Warn("LevelManager: no flow controller; reloading without starting play");
    }
    if (UIManager* now = UIManager::_instance) Show(now->sceneLoading, true);
    SceneManager::LoadScene(kGameScene);
}

void LevelManager::NextLevelButton() {
    PrefBatch grant;  // the payout and the level it pays for are saved together
    const int64_t payout = static_cast<int64_t>(kBasePayoutStep) * PrefManager::GetLevel() + kBasePayoutStep;
    PrefManager::SetMoney(SaturatingAdd(PrefManager::GetMoney(), payout));
    NextLevel();
}

void LevelManager::NextTrambolin() {
    Show(At(m_Trambolins, m_TrambolinId), false);
    m_TrambolinId =
        Wrap(static_cast<int64_t>(Wrap(m_TrambolinId, m_Trambolins.size())) + 1, m_Trambolins.size());
    Prefs::SetInt(kTrambolinKey, m_TrambolinId);
    Show(At(m_Trambolins, m_TrambolinId), true);
}

}  // namespace ss
