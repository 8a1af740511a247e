#include "game/screens/PauseMenu.h"

#include <nlohmann/json.hpp>

#include "game/flow/GameManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/show.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

namespace {
constexpr int kGameScene = 0;

PauseMenu* g_shown = nullptr;  // the pause screen of the scene now loaded, for the report

// Whether the pause overlay is up, in the headless report.
[[maybe_unused]] const bool kPauseSection = [] {
    ReportSections::Add("pause", [](nlohmann::json& out) {
        out = {{"paused", g_shown && g_shown->Paused()}};
    });
    return true;
}();
}  // namespace

SS_REGISTER(PauseMenu, Behaviour) {
    c.Field("overlay", &PauseMenu::overlay);
    c.Field("gamePanel", &PauseMenu::gamePanel);
    c.Operation("Pause", &PauseMenu::Pause);
    c.Operation("Resume", &PauseMenu::Resume);
    c.Operation("Restart", &PauseMenu::Restart);
    c.Operation("Menu", &PauseMenu::Menu);
}

void PauseMenu::OnCreate() {
    g_shown = this;
    if (overlay) overlay->SetActive(false);
}

void PauseMenu::OnDestroy() {
    if (g_shown == this) g_shown = nullptr;
}

bool PauseMenu::Paused() const { return Showing(overlay); }

void PauseMenu::Pause() {
    // Only play pauses: over the menu or a result panel the button is not there to press.
    if (!overlay || !Showing(gamePanel) || Paused()) return;
    overlay->SetActive(true);
    if (GameManager* gm = GameManager::_instance)
        gm->TimePaused();
    else
        Time::SetTimeScale(0);
}

void PauseMenu::Resume() {
    if (!Paused()) return;
    overlay->SetActive(false);
    if (GameManager* gm = GameManager::_instance)
        gm->TimeResume();
    else
        Time::SetTimeScale(1);
}

// The same level from its start, as Retry after a fall does.
void PauseMenu::Restart() {
    GameManager::resGame = true;
    if (UIManager* ui = UIManager::_instance; ui && ui->sceneLoading) ui->sceneLoading->SetActive(true);
    SceneManager::LoadScene(kGameScene);
}

void PauseMenu::Menu() {
    if (GameManager* gm = GameManager::_instance) {
        gm->BackMenu();
        return;
    }
    Log::Warn("PauseMenu: no flow controller; reloading into the menu");
    GameManager::resGame = false;
    SceneManager::LoadScene(kGameScene);
}

// A pause outlives nothing: once play is off screen the overlay goes and the time scale is left
// to whoever took over (the win, the death slow-down or a shop). While it stays, the game stays
// stopped, whatever else wrote the time scale this frame (the tutorial's slow motion does).
void PauseMenu::OnAfterFrame() {
    if (!Paused()) return;
    if (!Showing(gamePanel)) {
        overlay->SetActive(false);
        return;
    }
    Time::SetTimeScale(0);
}

}  // namespace ss
