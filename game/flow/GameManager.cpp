#include "game/flow/GameManager.h"

#include <nlohmann/json.hpp>
#include <set>

#include "game/ads/AdsManager_A.h"
#include "game/ads/EventVariables.h"
#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/show.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/utf8.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace ss {

GameManager* GameManager::_instance = nullptr;
bool GameManager::resGame = false;

namespace {
constexpr const char* kDefaultName = "Player";
constexpr int kStartMoney = 2000;
constexpr int kFirstPoseAlert = 1;  // the first pose past the plain flip
constexpr int kLastPose = 7;        // pose entries are 0 (the plain flip) to 7
constexpr int kLevelsPerStage = 5;
constexpr int kTargetFrameRate = 60;
// The fall plays out in slow motion for a visible moment before the finish screen comes up.
constexpr double kFinishDelayRealSeconds = 0.9;
constexpr int kGameScene = 0;
constexpr const char* kCageOnceKey = "CageOnce";
constexpr const char* kJumpOnceKey = "JumpOnce";
constexpr const char* kCageGiftPlacement = "cageGift";
constexpr const char* kJumpGiftPlacement = "jumpGift";

// A name text inside an input field is rewritten from the field every frame, so the field's own
// text is set too.
void ShowName(Text* t, const std::string& name) {
    if (!t) return;
    t->text = name;
    if (InputField* field = t->GetObject().GetComponentInParent<InputField>())
        if (field->textComponent == t) field->SetTextWithoutNotify(name);
}

// What a tester of the flow wants to see in a headless run.
[[maybe_unused]] const bool kFlowSection = [] {
    ReportSections::Add("flow", [](nlohmann::json& out) {
        GameManager* gm = GameManager::_instance;
        LevelManager* lm = LevelManager::_instance;
        out = {{"level", lm ? nlohmann::json(lm->m_LevelId) : nlohmann::json(nullptr)},
               {"win", gm ? gm->win : false},
               {"Score", gm ? gm->Score : 0.0f},
               {"ScoreCombo", gm ? gm->ScoreCombo : 0.0f},
               {"resGame", GameManager::resGame},
               {"timeScale", Time::TimeScale()}};
    });
    return true;
}();
}  // namespace

SS_REGISTER(GameManager, Behaviour) {
    c.Field("m_LevelManager", &GameManager::m_LevelManager);
    c.Field("m_CharacterManager", &GameManager::m_CharacterManager);
    c.Field("m_UIManager", &GameManager::m_UIManager);
    c.Field("m_MainCamera", &GameManager::m_MainCamera);
    c.Field("m_SkinCamera", &GameManager::m_SkinCamera);
    c.Field("m_giftCam", &GameManager::m_giftCam);
    c.Field("Score", &GameManager::Score);
    c.Field("ScoreCombo", &GameManager::ScoreCombo);
    c.Field("win", &GameManager::win);
    c.Field("finalConfetti", &GameManager::finalConfetti);
    c.Field("menuCharacter", &GameManager::menuCharacter);

    c.Operation("PlayButton", &GameManager::PlayButton);
    c.Operation("Finish", &GameManager::Finish);
    c.Operation("BackMenu", &GameManager::BackMenu);
    c.Operation("SetNamePLayer", &GameManager::SetNamePLayer);
    c.Operation("GetNamePLayer", &GameManager::GetNamePLayer);
    c.Operation("WatchedCage", &GameManager::WatchedCage);
    c.Operation("WatchedJump", &GameManager::WatchedJump);
    c.Operation("CheckPoseWarning", &GameManager::CheckPoseWarning);
    c.Operation("TimePaused", &GameManager::TimePaused);
    c.Operation("TimeResume", &GameManager::TimeResume);
}

SS_STATIC_RESET(GameManager) {
    GameManager::_instance = nullptr;
    GameManager::resGame = false;
}

// The screen manager of this load: created before us, so its instance is already the new one.
UIManager* GameManager::Ui() const {
    if (UIManager::_instance) return UIManager::_instance;
    return m_UIManager;
}
CharacterManager* GameManager::Roster() const {
    return m_CharacterManager ? m_CharacterManager : CharacterManager::_instance;
}
LevelManager* GameManager::Levels() const {
    return m_LevelManager ? m_LevelManager : LevelManager::_instance;
}
MainCamera* GameManager::Camera() const { return m_MainCamera ? m_MainCamera : MainCamera::_instance; }

bool GameManager::Missing(const void* p, const char* what) {
    if (p) return false;
    Log::WarnOnce("GameManager on ", GetObject().Path(), ": no ", what, "; skipped");
    return true;
}

void GameManager::OnCreate() {
    _instance = this;
    UIManager* ui = Ui();
    if (Missing(ui, "screen manager")) ui = nullptr;

    const std::string name = PrefManager::GetPlayerName();
    if (!name.empty()) {
        if (ui) {
            ShowName(ui->placeholderName, name);
            ShowName(ui->playerName, name);
        }
    } else {
        if (ui && ui->placeholderName) ui->placeholderName->text = kDefaultName;
        PrefManager::SetPlayerName(kDefaultName);
    }

    if (PrefManager::GetOnceGame() == 0) {
        PrefManager::SetOnceGame();
        PrefManager::SetMoney(kStartMoney);
        PrefManager::SetPoseAlerted(kFirstPoseAlert);
        PrefManager::SetPoseSelected(0);
    }
    // A selected pose outside the menu's entries would make every press do nothing: back to the
    // plain flip, stored so.
    if (const int pose = PrefManager::GetPoseSelected(); pose < 0 || pose > kLastPose) {
        Log::Warn("GameManager: stored Poseselected ", pose, " is not a pose entry; back to 0");
        PrefManager::SetPoseSelected(0);
    }

    if (ui) {
        const std::string money = std::to_string(PrefManager::GetMoney());
        if (ui->totalLevel)
            ui->totalLevel->text = std::to_string(PrefManager::GetLevel() / kLevelsPerStage + 1);
        if (ui->totalMoneyGame) ui->totalMoneyGame->text = money;
        if (ui->totalMoneyMenu) ui->totalMoneyMenu->text = money;
    }
}

void GameManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void GameManager::OnStart() {
    if (resGame) PlayButton();
    CheckPoseWarning();
    Time::SetTimeScale(1);
}

void GameManager::OnFrame() { Application::SetTargetFrameRate(kTargetFrameRate); }

void GameManager::PlayButton() {
    if (!Missing(EventVariables::_instance, "analytics behaviour")) EventVariables::_instance->LevelStart();
    Show(menuCharacter, false);

    UIManager* ui = Ui();
    CharacterManager* roster = Roster();
    // Play after a death starts from a fresh scene. The steps below still run on this one; the
    // reload is asked for last so it also holds when called outside a frame (applied at once).
    bool reload = false;
    if (RagdollController* live = CharacterManager::LivePlayer(); live && live->dead) {
        resGame = true;
        if (ui) Show(ui->sceneLoading, true);
        reload = true;
    }

    if (!Missing(roster, "character roster")) roster->HideAllCharacters();
    win = false;
    if (roster) roster->Reset();
    if (MainCamera* cam = Camera(); !Missing(cam, "main camera"))
        cam->m_targetTransform = cam->m_GameTransform;
    if (LevelManager* levels = Levels(); !Missing(levels, "level sequence")) levels->Active();
    if (roster) roster->Active();
    Score = 0;
    ScoreCombo = 0;
    if (!Missing(ui, "screen manager")) {
        ui->GamePanel();
        Show(ui->finalPanel, false);
    }
    Time::SetTimeScale(1);

    if (reload) SceneManager::LoadScene(kGameScene);
}

void GameManager::Finish() { StartRoutine(ShowFinishPanel()); }

// Real time: by now the death slow-down may have the time scale near 0.
Routine GameManager::ShowFinishPanel() {
    co_await WaitRealSeconds(kFinishDelayRealSeconds);
    UIManager* ui = m_UIManager ? m_UIManager : UIManager::_instance;
    if (!Missing(ui, "screen manager")) ui->FinishPanel();
}

void GameManager::BackMenu() {
    resGame = false;
    if (UIManager* ui = Ui()) Show(ui->sceneLoading, true);
    SceneManager::LoadScene(kGameScene);
}

void GameManager::SetNamePLayer() {
    UIManager* ui = Ui();
    if (Missing(ui, "screen manager") || Missing(ui->playerName, "name field")) return;
    // The name is shown, uploaded and reported: only well-formed UTF-8 is kept.
    const std::string typed = ValidUtf8(ui->playerName->text);
    if (!typed.empty()) PrefManager::SetPlayerName(typed);
}

std::string GameManager::GetNamePLayer() { return PrefManager::GetPlayerName(); }

void GameManager::WatchedCage() {
    if (Prefs::GetInt(kCageOnceKey) != 0) {
        if (!Missing(AdsManager_A::Instance(), "ad manager"))
            AdsManager_A::Instance()->ShowRewarded(kCageGiftPlacement);
        return;
    }
    LevelManager* levels = Levels();
    if (!Missing(levels, "level sequence")) Show(levels->giftCage, true);
    Prefs::SetInt(kCageOnceKey, 1);
}

void GameManager::WatchedJump() {
    if (Prefs::GetInt(kJumpOnceKey) != 0) {
        if (!Missing(AdsManager_A::Instance(), "ad manager"))
            AdsManager_A::Instance()->ShowRewarded(kJumpGiftPlacement);
        return;
    }
    // Without a figure in play there is nothing to give the jump to; the free gift is kept.
    RagdollController* live = CharacterManager::LivePlayer();
    if (Missing(live, "live character for the jump gift")) return;
    live->ExtraJumpGift();
    Prefs::SetInt(kJumpOnceKey, 1);
}

void GameManager::CheckPoseWarning() {
    if (PrefManager::GetPoseUnlocked(PrefManager::GetPoseAlerted()) != 0) return;
    UIManager* ui = Ui();
    if (!Missing(ui, "screen manager")) Show(ui->warningSkin, true);
}

void GameManager::TimePaused() { Time::SetTimeScale(0); }
void GameManager::TimeResume() { Time::SetTimeScale(1); }

}  // namespace ss
