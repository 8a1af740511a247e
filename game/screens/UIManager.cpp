/*
 * Shows and hides the game's screens, writes their numbers and sells the jump and spin upgrades.
 * Levels, coins and upgrade levels are read from PrefManager when a screen is drawn, so after a
 * change the matching method must run again before the player sees it. FinalPanelShow ends a
 * level: it starts the delayed reveal of the bigger payout and, on one level in five, the gift
 * offer with its countdown. The skin and pose screens stop game time and share one field that
 * remembers which panel to bring back.
 */
#include "game/screens/UIManager.h"

#include <nlohmann/json.hpp>

#include "game/ads/EventVariables.h"
#include "game/field/TrambolinGift.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/CharacterMenuValues.h"
#include "game/flow/GameManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/TimeRecorder.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/show.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/prefs/pref_batch.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"

namespace ss {

UIManager* UIManager::_instance = nullptr;

namespace {
constexpr int kLevelsPerStage = 5;
constexpr int kGiftLevelOfStage = 4;  // (level + 1) % 5 == 4: the fourth level of each stage
// Has to stay 1 / kLevelsPerStage, or the bar would not grow evenly to full.
constexpr float kStageStep = 0.2f;    // one level's share of the stage bar
constexpr int kBasePayoutStep = 200;  // 200 x L + 200
constexpr int kX5PayoutStep = 1000;   // 1000 x L + 1000
constexpr int kFreeUpgradeEvery = 3;  // levels 2, 5, 8 ... are taken with a video
constexpr float kX5RevealSeconds = 2.0f;
constexpr const char* kX5TweenId = "cxz";
constexpr int kGiftSeconds = 15;
constexpr const char* kCompleted = "COMPLETED";
constexpr const char* kFree = "FREE";
constexpr const char* kUnlocked = "Unlocked";
constexpr int kMultiUnlockLevel = 8;  // opponent mode from stored level 9 on

void Write(Text* t, std::string s) {
    if (t) t->text = std::move(s);
}
void Tint(Text* t, Color c) {
    if (t) t->color = c;
}
void Tint(Image* i, Color c) {
    if (i) i->color = c;
}
void Fill(Image* i, float amount) {
    if (i) i->SetFillAmount(amount);
}

// The roster character in view in the menu (not necessarily the saved one).
const CharacterMenuValues* CharacterInView() {
    // The id may lie outside the roster, so it is wrapped: -1 becomes 3 in a roster of 4. Null
    // comes back for no roster, an empty slot or a character without menu values, and callers have
    // to check for it.
    CharacterManager* roster = CharacterManager::_instance;
    if (!roster || roster->m_Characters.empty()) return nullptr;
    const int n = static_cast<int>(roster->m_Characters.size());
    const int id = ((roster->m_CharacterId % n) + n) % n;
    Object* character = roster->m_Characters[static_cast<size_t>(id)];
    return character ? character->GetComponent<CharacterMenuValues>() : nullptr;
}

void SwitchSkinCamera(bool on) {
    if (GameManager::_instance) Show(GameManager::_instance->m_SkinCamera, on);
}
void SwitchGiftCamera(bool on) {
    if (GameManager::_instance) Show(GameManager::_instance->m_giftCam, on);
}

// The headless report names the screen a player sees.
[[maybe_unused]] const bool kScreenSection = [] {
    // This runs during static initialisation, before a manager exists, so only the callback is
    // handed over here; the instance is looked up each time the section is written. The constant
    // is there just to make the lambda run.
    ReportSections::Add("screen", [](nlohmann::json& out) {
        UIManager* ui = UIManager::_instance;
        if (!ui) {
            out = {{"showing", "none"}, {"locked", false}};
            return;
        }
        out = {{"showing", ui->ShowingScreen()}, {"locked", ui->LockedShowing()}};
    });
    return true;
}();
}  // namespace

// One upgrade row of the shop: the jump and the spin rows work the same way.
struct UIManager::UpgradeRow {
    // A reference to the price table, while the colours below are copies. A row is therefore built
    // afresh for each check or purchase and not kept.
    const std::vector<int>& prices;
    int (*getLevel)();
    void (*setLevel)(int);
    Text* ver;
    Text* price;
    Image* gold;
    Image* free;
    Image* upgBar;
    Image* upgBarBG;
    Image* parent;                                 // affordable
    Image* parent2;                                // not affordable
    Color color, bgColor;                          // unaffordable look
    Color tempColor, tempBgColor, tempPriceColor;  // affordable look
};

UIManager::UpgradeRow UIManager::JumpRow() {
    // Filled by position, and neighbours share types: two images or two colours in the wrong order
    // would still compile and dress the wrong widget. The affordable colours at the end are right
    // only after OnCreate has captured them. The spin row follows the same order.
    return {jumpVerVal,
            &PrefManager::GetJumpUpg,
            &PrefManager::SetJumpUpg,
            jumpVer,
            jumpPrice,
            jumpGold,
            jumpFree,
            jumpUpgBar,
            jumpUpgBarBG,
            jumpUpgradeParent,
            jumpUpgradeParent2,
            jumpColor,
            bgJumpColor,
            tempJumpColor,
            tempBgJumpColor,
            tempJumpPriceColor};
}

UIManager::UpgradeRow UIManager::SpinRow() {
    return {spinVerVal,
            &PrefManager::GetSpinUpg,
            &PrefManager::SetSpinUpg,
            spinVer,
            spinPrice,
            spinGold,
            spinFree,
            spinUpgBar,
            spinUpgBarBG,
            spinUpgradeParent,
            spinUpgradeParent2,
            spinColor,
            bgSpinColor,
            tempSpinColor,
            tempBgSpinColor,
            tempSpinPriceColor};
}

SS_REGISTER(UIManager, Behaviour) {
    c.Field("m_GameManager", &UIManager::m_GameManager);
    c.Field("m_MainPanel", &UIManager::m_MainPanel);
    c.Field("m_GamePanel", &UIManager::m_GamePanel);
    c.Field("m_RightButton", &UIManager::m_RightButton);
    c.Field("m_LeftButton", &UIManager::m_LeftButton);
    c.Field("sceneLoading", &UIManager::sceneLoading);
    c.Field("lockedScreen", &UIManager::lockedScreen);
    c.Field("skinPanel", &UIManager::skinPanel);
    c.Field("posePanel", &UIManager::posePanel);
    c.Field("finalPanel", &UIManager::finalPanel);
    c.Field("lostPanel", &UIManager::lostPanel);
    c.Field("giftPanel", &UIManager::giftPanel);

    c.Field("playerName", &UIManager::playerName);
    c.Field("placeholderName", &UIManager::placeholderName);
    c.Field("totalMoneyMenu", &UIManager::totalMoneyMenu);
    c.Field("totalMoneyGame", &UIManager::totalMoneyGame);
    c.Field("totalLevel", &UIManager::totalLevel);
    c.Field("m_ScoreText", &UIManager::m_ScoreText);
    c.Field("m_ScoreTextFinish", &UIManager::m_ScoreTextFinish);
    c.Field("priceText", &UIManager::priceText);
    c.Field("MultiLockedText", &UIManager::MultiLockedText);
    c.Field("bar", &UIManager::bar);
    c.Field("panels", &UIManager::panels);
    c.Field("flipNameText", &UIManager::flipNameText);
    c.Field("jumpHighMeter", &UIManager::jumpHighMeter);
    c.Field("JumpYourMeter", &UIManager::JumpYourMeter);
    c.Field("jumpCountText", &UIManager::jumpCountText);
    c.Field("jumpCountTextRT", &UIManager::jumpCountTextRT);
    c.Field("highGoal", &UIManager::highGoal);
    c.Field("yourHigh", &UIManager::yourHigh);
    c.Field("m_BonusTimerText", &UIManager::m_BonusTimerText);
    c.Field("bonusTimerIm", &UIManager::bonusTimerIm);
    c.Field("m_BossTimerText", &UIManager::m_BossTimerText);
    c.Field("ScoreMe", &UIManager::ScoreMe);
    c.Field("ScoreEnemy", &UIManager::ScoreEnemy);
    c.Field("PoseOpen", &UIManager::PoseOpen);
    c.Field("watchJump", &UIManager::watchJump);
    c.Field("watchCave", &UIManager::watchCave);
    c.Field("EnemyName", &UIManager::EnemyName);
    c.Field("warningSkin", &UIManager::warningSkin);
    c.Field("photo", &UIManager::photo);
    c.Field("screenFlash", &UIManager::screenFlash);
    c.Field("TutLeftRight", &UIManager::TutLeftRight);
    c.Field("TutTurn", &UIManager::TutTurn);
    c.Field("TutTurn2", &UIManager::TutTurn2);
    c.Field("timerTut", &UIManager::timerTut);
    c.Field("TutJump", &UIManager::TutJump);
    c.Field("ConnectionCheck", &UIManager::ConnectionCheck);
    c.Field("VSScreen", &UIManager::VSScreen);
    c.Field("TutMoveSkin", &UIManager::TutMoveSkin);
    c.Field("TutMovePose", &UIManager::TutMovePose);
    c.Field("jumpingBar", &UIManager::jumpingBar);
    c.Field("rotatingBar", &UIManager::rotatingBar);
    c.Field("buyButton", &UIManager::buyButton);

    c.Field("finalX5Button", &UIManager::finalX5Button);
    c.Field("finalMoney", &UIManager::finalMoney);
    c.Field("finalMoneyX5", &UIManager::finalMoneyX5);
    c.Field("levelfirst", &UIManager::levelfirst);
    c.Field("levellast", &UIManager::levellast);
    c.Field("levelFirstx", &UIManager::levelFirstx);
    c.Field("levelBar", &UIManager::levelBar);
    c.Field("GiftCounter", &UIManager::GiftCounter);

    c.Field("jumpVerVal", &UIManager::jumpVerVal);
    c.Field("jumpVer", &UIManager::jumpVer);
    c.Field("jumpPrice", &UIManager::jumpPrice);
    c.Field("jumpGold", &UIManager::jumpGold);
    c.Field("jumpFree", &UIManager::jumpFree);
    c.Field("jumpUpgBar", &UIManager::jumpUpgBar);
    c.Field("jumpUpgBarBG", &UIManager::jumpUpgBarBG);
    c.Field("jumpUpgradeParent", &UIManager::jumpUpgradeParent);
    c.Field("jumpUpgradeParent2", &UIManager::jumpUpgradeParent2);
    c.Field("jumpColor", &UIManager::jumpColor);
    c.Field("bgJumpColor", &UIManager::bgJumpColor);
    c.Field("tempJumpColor", &UIManager::tempJumpColor);
    c.Field("tempBgJumpColor", &UIManager::tempBgJumpColor);
    c.Field("tempJumpPriceColor", &UIManager::tempJumpPriceColor);
    c.Field("spinVerVal", &UIManager::spinVerVal);
    c.Field("spinVer", &UIManager::spinVer);
    c.Field("spinPrice", &UIManager::spinPrice);
    c.Field("spinGold", &UIManager::spinGold);
    c.Field("spinFree", &UIManager::spinFree);
    c.Field("spinUpgBar", &UIManager::spinUpgBar);
    c.Field("spinUpgBarBG", &UIManager::spinUpgBarBG);
    c.Field("spinUpgradeParent", &UIManager::spinUpgradeParent);
    c.Field("spinUpgradeParent2", &UIManager::spinUpgradeParent2);
    c.Field("spinColor", &UIManager::spinColor);
    c.Field("bgSpinColor", &UIManager::bgSpinColor);
    c.Field("tempSpinColor", &UIManager::tempSpinColor);
    c.Field("tempBgSpinColor", &UIManager::tempBgSpinColor);
    c.Field("tempSpinPriceColor", &UIManager::tempSpinPriceColor);

    c.Operation("MenuPanel", &UIManager::MenuPanel);
    c.Operation("GamePanel", &UIManager::GamePanel);
    c.Operation("Panelshide", &UIManager::Panelshide);
    c.Operation("PanelShow", &UIManager::PanelShow);
    c.Operation("ShowLocked", &UIManager::ShowLocked);
    c.Operation("HideLocked", &UIManager::HideLocked);
    c.Operation("ShowSkinPanel", &UIManager::ShowSkinPanel);
    c.Operation("HideSkinPanel", &UIManager::HideSkinPanel);
    c.Operation("ShowPosePanel", &UIManager::ShowPosePanel);
    c.Operation("HidePosePanel", &UIManager::HidePosePanel);
    c.Operation("CheckUpgrades", &UIManager::CheckUpgrades);
    c.Operation("JumpUpgrade", &UIManager::JumpUpgrade);
    c.Operation("SpinUpgrade", &UIManager::SpinUpgrade);
    c.Operation("FinalPanelShow", &UIManager::FinalPanelShow);
    // FinalPanelShow asks for this one by name in a delayed call, so the two spellings must stay
    // the same.
    c.Operation("WaitDo", &UIManager::WaitDo);
    c.Operation("GiftPanel", &UIManager::GiftPanel);
    c.Operation("GiftNoThanks", &UIManager::GiftNoThanks);
    c.Operation("FinishPanel", &UIManager::FinishPanel);
    c.Operation("ResetButton", &UIManager::ResetButton);
    c.Operation("TakePhoto", &UIManager::TakePhoto);
    c.Operation("DeletePhoto", &UIManager::DeletePhoto);
}

SS_STATIC_RESET(UIManager) { UIManager::_instance = nullptr; }

// ---- lifecycle ----

void UIManager::OnCreate() {
    MenuPanel();
    Panelshide();
    // The affordable look is whatever the scene gave the widgets.
    if (spinPrice) tempSpinPriceColor = spinPrice->color;
    if (spinUpgBarBG) tempBgSpinColor = spinUpgBarBG->color;
    if (spinUpgBar) tempSpinColor = spinUpgBar->color;
    if (jumpPrice) tempJumpPriceColor = jumpPrice->color;
    if (jumpUpgBarBG) tempBgJumpColor = jumpUpgBarBG->color;
    if (jumpUpgBar) tempJumpColor = jumpUpgBar->color;
    // Must come after the colours are captured: the check tints these same widgets, so captured
    // later, a player short of coins would have the unaffordable colours kept as the affordable
    // ones.
    CheckUpgrades();
    // Only now: the flow controller, created next, finds a finished manager.
    _instance = this;
    if (PrefManager::GetLevel() > kMultiUnlockLevel) Write(MultiLockedText, kUnlocked);
    Show(sceneLoading, false);
}

void UIManager::OnDestroy() {
    // During a scene change a new manager may have set the pointer before the old one goes;
    // clearing it without this test would drop the new one.
    if (_instance == this) _instance = nullptr;
}

void UIManager::OnStart() {
    Show(PoseOpen, true);
    CheckUpgrades();
    // The jump hint on the early levels where a higher jump pays.
    const int level = PrefManager::GetLevel();
    if (level == 1 || level == 2 || level == 4 || level == 5) Show(TutJump, true);
}

void UIManager::OnFrame() {
    // With no live figure the score text keeps its last value, and the price below does the same
    // with no character in view.
    if (RagdollController* live = CharacterManager::LivePlayer())
        Write(m_ScoreText, std::to_string(Truncated(live->m_ScoreAng)));
    if (const CharacterMenuValues* inView = CharacterInView())
        Write(priceText, "BUY : " + std::to_string(Truncated(inView->price)) + "  COIN");
}

// ---- panels ----

void UIManager::ShowCoins(int money) {
    // The menu and the game panel each have a coin badge. Both are written, so neither is out of
    // date when the panels swap.
    Write(totalMoneyMenu, std::to_string(money));
    Write(totalMoneyGame, std::to_string(money));
}

void UIManager::ShowStage() {
    // Stored levels start at 0 and stages are shown from 1: level 4 shows 1 and level 5 shows 2.
    Write(totalLevel, std::to_string(PrefManager::GetLevel() / kLevelsPerStage + 1));
}

void UIManager::MenuPanel() {
    // The arrows and the finish score are set here as well, because FinishPanel borrows this same
    // main panel with both the other way round.
    Show(m_RightButton, true);
    Show(m_LeftButton, true);
    Show(m_MainPanel, true);
    Show(m_GamePanel, false);
    Show(m_ScoreTextFinish, false);
    ShowStage();
    ShowCoins(PrefManager::GetMoney());
}

void UIManager::GamePanel() {
    Show(m_MainPanel, false);
    Show(m_GamePanel, true);
    ShowStage();
    ShowCoins(PrefManager::GetMoney());
    // The game view starts with no HUD panel up. A caller that wants one has to call PanelShow
    // afterwards, since this loop would hide it again.
    for (Object* p : panels) Show(p, false);
    Show(finalPanel, false);
}

void UIManager::Panelshide() {
    Show(lockedScreen, false);
    Show(finalPanel, false);
    for (Object* p : panels) Show(p, false);
}

void UIManager::PanelShow(int i) {
    // Hiding first means at most one HUD panel is up, and a bad index leaves none. The locked and
    // final panels go down with them.
    Panelshide();
    if (i < 0 || i >= static_cast<int>(panels.size())) {
        Log::Warn("UIManager: there is no HUD panel ", i);
        return;
    }
    Show(panels[static_cast<size_t>(i)], true);
}

void UIManager::ShowLocked() { Show(lockedScreen, true); }
void UIManager::HideLocked() { Show(lockedScreen, false); }

// ---- skin and pose screens: the game stands still while one is open ----

void UIManager::ShowSkinPanel(int comingFromx) {
    // 0 brings back the menu on closing and 1 the game panel; other values bring back neither. The
    // pose screen writes the same field, so opening one screen over the other replaces the
    // remembered origin.
    comingFrom = comingFromx;
    // Waits counted in game seconds, such as the gift countdown, stand still from here until
    // HideSkinPanel sets the scale back.
    Time::SetTimeScale(0);
    Show(m_GamePanel, false);
    Show(m_MainPanel, false);
    Show(lockedScreen, false);
    Show(skinPanel, true);
    SwitchSkinCamera(true);
}

void UIManager::HideSkinPanel() {
    if (comingFrom == 0) Show(m_MainPanel, true);
    if (comingFrom == 1) Show(m_GamePanel, true);
    // Sets normal speed outright; a different speed in force before the screen opened is not
    // restored.
    Time::SetTimeScale(1);
    Show(lockedScreen, false);
    Show(skinPanel, false);
    SwitchSkinCamera(false);
}

void UIManager::ShowPosePanel(int comingFromx) {
    // Uses the same origin codes as the skin screen, but switches no camera.
    comingFrom = comingFromx;
    Time::SetTimeScale(0);
    Show(m_GamePanel, false);
    Show(m_MainPanel, false);
    Show(lockedScreen, false);
    Show(posePanel, true);
}

void UIManager::HidePosePanel() {
    if (comingFrom == 0) Show(m_MainPanel, true);
    if (comingFrom == 1) Show(m_GamePanel, true);
    Time::SetTimeScale(1);
    Show(posePanel, false);
}

// ---- upgrade shop ----

void UIManager::CheckRow(const UpgradeRow& row, int money) {
    const int n = static_cast<int>(row.prices.size());
    // A negative stored level counts as 0, so it cannot index before the table. With an empty
    // table, 0 >= 0 already holds and the row reads as completed.
    const int u = std::max(row.getLevel(), 0);
    if (u >= n) {
        // At the top (or past it, from a damaged store): nothing left to sell.
        Write(row.price, kCompleted);
        Show(row.gold, false);
        Show(row.free, false);
    } else if (u % kFreeUpgradeEvery == kFreeUpgradeEvery - 1) {
        Write(row.price, kFree);
        Show(row.gold, false);
        Show(row.free, true);
    } else {
        const int p = row.prices[static_cast<size_t>(u)];
        // Having exactly the price is enough, which agrees with the test in BuyRow: at a price of
        // 300, 300 coins give the affordable look and 299 the other. The two tests have to change
        // together, or the row would promise a purchase that is refused.
        const bool affordable = money >= p;
        Tint(row.price, affordable ? row.tempPriceColor : Color::White());
        Tint(row.upgBar, affordable ? row.tempColor : row.color);
        Tint(row.upgBarBG, affordable ? row.tempBgColor : row.bgColor);
        Show(row.parent, affordable);
        Show(row.parent2, !affordable);
        Write(row.price, std::to_string(p));
        Show(row.gold, true);
        Show(row.free, false);
    }
    Write(row.ver, "V" + std::to_string(u));
    // Level 2 in a table of 5 fills 0.4. The min keeps a level past the top at a full bar, and an
    // empty table shows full instead of dividing by zero.
    Fill(row.upgBar, n > 0 ? static_cast<float>(std::min(u, n)) / static_cast<float>(n) : 1.0f);
}

void UIManager::CheckUpgrades() {
    // Read once, so both rows and the coin badges are drawn from the same amount.
    const int money = PrefManager::GetMoney();
    CheckRow(JumpRow(), money);
    CheckRow(SpinRow(), money);
    ShowCoins(money);
}

// A free level costs its table price here like any other; the free path is the video.
void UIManager::BuyRow(const UpgradeRow& row) {
    // Level and money are read from the store again rather than taken from what the row shows, so
    // a press on a finished or unaffordable row changes nothing.
    const int u = std::max(row.getLevel(), 0);
    if (u >= static_cast<int>(row.prices.size())) return;
    const int p = row.prices[static_cast<size_t>(u)];
    const int money = PrefManager::GetMoney();
    if (money < p) return;
    PrefBatch purchase;  // the price and the upgrade are saved together
    // The price is widened before the minus sign, since negating the lowest int would overflow.
    PrefManager::SetMoney(SaturatingAdd(money, -static_cast<int64_t>(p)));
    row.setLevel(u + 1);
    // Both rows are redrawn, because the coins spent on one may put the other out of reach.
    CheckUpgrades();
}

void UIManager::JumpUpgrade() { BuyRow(JumpRow()); }
void UIManager::SpinUpgrade() { BuyRow(SpinRow()); }

// ---- final panel ----

void UIManager::FinalPanelShow() {
    // L counts from 0 and is shown as L + 1. Traced for L = 3: the bar fills to 0.8, the stages at
    // its ends read 1 and 2, the level reads 4, the payouts read 800 and 4000, and the gift is
    // offered.
    const int L = PrefManager::GetLevel();
    if (EventVariables::_instance) {
        const float seconds = TimeRecorder::_instance ? TimeRecorder::_instance->timer : 0.0f;
        if (!TimeRecorder::_instance) Log::Warn("UIManager: no scene clock; level time sent as 0");
        EventVariables::_instance->LevelComplete(seconds);
    } else {
        Log::Warn("UIManager: no analytics behaviour; level completion not logged");
    }
    // Scaled to nothing rather than switched off, so the object stays active; WaitDo brings it to
    // full size two game seconds later.
    if (finalX5Button) finalX5Button->GetTransform().SetLocalScale(Vec3::Zero());
    Show(finalPanel, true);
    ShowCoins(PrefManager::GetMoney());
    Invoke("WaitDo", kX5RevealSeconds);

    // After the fifth level of a stage the bar is full rather than empty.
    const int ofStage = static_cast<int>((static_cast<int64_t>(L) + 1) % kLevelsPerStage);
    Fill(levelBar, ofStage == 0 ? 1.0f : static_cast<float>(ofStage) * kStageStep);
    Write(levelfirst, std::to_string(L / kLevelsPerStage + 1));
    Write(levellast, std::to_string(L / kLevelsPerStage + 2));
    // Widened before the sum, since the highest int plus one would overflow. The payouts below
    // need it sooner: 1000 x L passes the int range from a little over two million levels.
    Write(levelFirstx, std::to_string(static_cast<long long>(L) + 1));
    // Shown only: the base is paid by the next-level button, the five-fold by its video.
    Write(finalMoney, std::to_string(static_cast<long long>(kBasePayoutStep) * L + kBasePayoutStep));
    Write(finalMoneyX5, std::to_string(static_cast<long long>(kX5PayoutStep) * L + kX5PayoutStep));

    // True for L = 3, 8, 13 and so on. It comes last because the offer is laid over the final
    // panel, which stays up underneath and is in view again once the offer closes.
    if (ofStage == kGiftLevelOfStage) {
        if (TrambolinGift::_instance)
            TrambolinGift::_instance->CheckTrambolin();
        else
            Log::Warn("UIManager: no gift trampolines in this scene");
        GiftPanel();
    }
}

void UIManager::WaitDo() {
    // Without a button the whole reveal is skipped, its tween included.
    if (!finalX5Button) return;
    finalX5Button->GetTransform().SetLocalScale(Vec3::One());
    Tween::PlayById(kX5TweenId);
}

void UIManager::GiftPanel() {
    SwitchGiftCamera(true);
    Show(m_GamePanel, false);
    Show(giftPanel, true);
    // One countdown at a time, even if the panel is asked for twice.
    if (giftRoutine_) StopRoutine(giftRoutine_);
    // The handle is kept so that a refusal, or a second request for the panel, can stop this
    // countdown.
    giftRoutine_ = StartRoutine(GiftCountdown());
}

// Runs on game time: a paused game holds the offer open.
Routine UIManager::GiftCountdown() {
    int t = kGiftSeconds;
    while (true) {
        // Pads to two digits: 15 gives 00:15 and 9 gives 00:09. The end is tested after the wait,
        // so 00:01 stays up for its full second and 00:00 is not written; the offer lasts 15 game
        // seconds in all.
        Write(GiftCounter, (t / 10 >= 1 ? "00:" : "00:0") + std::to_string(t));
        t -= 1;
        co_await WaitGameSeconds(1.0);
        if (t <= 0) break;
    }
    // Cleared before the routine ends, so a later GiftPanel does not try to stop one that has
    // already run out.
    giftRoutine_ = {};
    CloseGiftPanel();
}

void UIManager::GiftNoThanks() {
    // A press that arrives after the countdown has closed the panel must do nothing; going on
    // would bring up the game panel over whatever is showing by then and set the game speed back
    // to normal.
    if (!Showing(giftPanel)) return;
    if (giftRoutine_) StopRoutine(giftRoutine_);
    giftRoutine_ = {};
    CloseGiftPanel();
}

void UIManager::CloseGiftPanel() {
    // The common ending of a refusal and a timeout. Both callers clear the routine handle first,
    // as this method does not touch it.
    Show(giftPanel, false);
    SwitchGiftCamera(false);
    // GiftPanel hid this one. The final panel was left up, so it needs no restoring.
    Show(m_GamePanel, true);
    Time::SetTimeScale(1);
}

void UIManager::FinishPanel() {
    // The result is shown on the menu's own panel, without the arrows and with the score text
    // added. MenuPanel reverses both.
    Show(m_RightButton, false);
    Show(m_LeftButton, false);
    Show(m_MainPanel, true);
    Show(m_GamePanel, false);
    RagdollController* live = CharacterManager::LivePlayer();
    // With no live figure the result reads 0, unlike the running score in OnFrame, which is left
    // as it was.
    Write(m_ScoreTextFinish, std::to_string(live ? Truncated(live->m_ScoreAng) : 0));
    Show(m_ScoreTextFinish, true);
    // The coins the run's flips paid are in the store already; the menu's badge says so.
    ShowCoins(PrefManager::GetMoney());
}

void UIManager::ResetButton() {
    // The active scene is loaded again by its index; a negative index means there is none, and the
    // press then leaves everything as it is.
    const int scene = SceneManager::ActiveSceneIndex();
    if (scene < 0) {
        Log::Warn("UIManager: no scene file loaded to reload");
        return;
    }
    SceneManager::LoadScene(scene);
}

void UIManager::TakePhoto() {
    // The photo and the flash both stay up until DeletePhoto is called; no timer is started here.
    Show(photo, true);
    Show(screenFlash, true);
}

void UIManager::DeletePhoto() {
    Show(photo, false);
    Show(screenFlash, false);
}

// ---- what the player sees ----

std::string UIManager::ShowingScreen() const {
    // The order decides when several panels are up. The gift offer lies over the final panel, so
    // it is asked first, and the final panel can be up with the game panel still active, so it
    // comes before "game".
    if (Showing(giftPanel)) return "gift";
    if (Showing(finalPanel)) return "final";
    if (Showing(lostPanel)) return "lost";
    if (Showing(skinPanel)) return "skin";
    if (Showing(posePanel)) return "pose";
    // Has to come before the plain main panel test below: the finish screen is that same panel
    // with the score text on, and would otherwise be named "menu".
    if (Showing(m_MainPanel) && Showing(m_ScoreTextFinish)) return "finish";
    if (Showing(m_GamePanel)) return "game";
    if (Showing(m_MainPanel)) return "menu";
    return "none";
}

// Kept apart from the screen's name because ShowLocked hides nothing, so the locked notice can be
// up together with another screen.
bool UIManager::LockedShowing() const { return Showing(lockedScreen); }

}  // namespace ss
