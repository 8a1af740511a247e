#pragma once
// The screen and HUD manager: the one owner of the menu, in-game, skin, pose, final, lost and
// gift screens, the coin, stage and score texts, the jump and spin upgrade shop, the final
// panel's stage bar and payout, the gift countdown and the pose-target photo flash.
//
// Every field is a scene reference or a tuning value set in scene data; the manager only
// switches objects on and off and writes texts, fills, colours and scales. It must be created
// before the flow controller in each scene load, because the flow controller's creation writes
// into these texts. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/color.h"

namespace ss {

class Button;
class GameManager;
class Image;
class Object;
class Text;

class UIManager : public Behaviour {
 public:
    // Set at the end of creation (so nobody sees a half-made manager); cleared on destroy.
    static UIManager* _instance;

    // ---- screens and overlays ----
    GameManager* m_GameManager = nullptr;  // the flow controller; the live figure comes from the roster
    Object* m_MainPanel = nullptr;
    Object* m_GamePanel = nullptr;
    Object* m_RightButton = nullptr;  // the roster's browse arrows
    Object* m_LeftButton = nullptr;
    Object* sceneLoading = nullptr;  // shown just before a scene reload
    Object* lockedScreen = nullptr;  // over a locked character
    Object* skinPanel = nullptr;
    Object* posePanel = nullptr;
    Object* finalPanel = nullptr;  // level won
    Object* lostPanel = nullptr;   // level lost (shown by the roster)
    Object* giftPanel = nullptr;   // gift trampoline offer

    // ---- texts and HUD objects ----
    Text* playerName = nullptr;
    Text* placeholderName = nullptr;
    Text* totalMoneyMenu = nullptr;
    Text* totalMoneyGame = nullptr;
    Text* totalLevel = nullptr;  // the stage number
    Text* m_ScoreText = nullptr;
    Text* m_ScoreTextFinish = nullptr;
    Text* priceText = nullptr;  // price of the character in view
    Text* MultiLockedText = nullptr;
    Image* bar = nullptr;         // level progress; a full fill completes the level
    std::vector<Object*> panels;  // objective HUD panels: 0 collect, 1 pose targets, 2 flips,
                                  // 3 height, 4 bonus, 5 boss, 6 bounces
    Text* flipNameText = nullptr;
    Text* jumpHighMeter = nullptr;
    Text* JumpYourMeter = nullptr;
    Text* jumpCountText = nullptr;
    Text* jumpCountTextRT = nullptr;
    Image* highGoal = nullptr;
    Image* yourHigh = nullptr;
    Text* m_BonusTimerText = nullptr;
    Image* bonusTimerIm = nullptr;
    Text* m_BossTimerText = nullptr;
    Text* ScoreMe = nullptr;
    Text* ScoreEnemy = nullptr;
    Image* PoseOpen = nullptr;    // the pose button
    Object* watchJump = nullptr;  // jump-gift button
    Object* watchCave = nullptr;  // cage-gift button
    Text* EnemyName = nullptr;
    Image* warningSkin = nullptr;  // pose warning badge
    Object* photo = nullptr;       // photo frame of a pose target
    Image* screenFlash = nullptr;
    Object* TutLeftRight = nullptr;
    Object* TutTurn = nullptr;
    Object* TutTurn2 = nullptr;
    Image* timerTut = nullptr;  // its fill is the tutorial countdown
    Object* TutJump = nullptr;
    // Kept for the scene; no operation here switches or writes them.
    Object* ConnectionCheck = nullptr;
    Object* VSScreen = nullptr;
    Object* TutMoveSkin = nullptr;
    Object* TutMovePose = nullptr;
    Image* jumpingBar = nullptr;
    Image* rotatingBar = nullptr;
    Image* buyButton = nullptr;

    // ---- final panel ----
    Button* finalX5Button = nullptr;
    Text* finalMoney = nullptr;    // the base payout
    Text* finalMoneyX5 = nullptr;  // the five-fold payout; read back as a number when it is claimed
    Text* levelfirst = nullptr;    // this stage's number
    Text* levellast = nullptr;     // the next stage's number
    Text* levelFirstx = nullptr;   // the level just won, counting from 1
    Image* levelBar = nullptr;     // stage progress
    Text* GiftCounter = nullptr;

    // ---- upgrade shop (jump row, then the spin row alike) ----
    // Price tables: entry u is the price of going from level u to u + 1; the length is the top level.
    std::vector<int> jumpVerVal;
    Text* jumpVer = nullptr;
    Text* jumpPrice = nullptr;
    Image* jumpGold = nullptr;
    Image* jumpFree = nullptr;
    Image* jumpUpgBar = nullptr;
    Image* jumpUpgBarBG = nullptr;
    Image* jumpUpgradeParent = nullptr;   // affordable
    Image* jumpUpgradeParent2 = nullptr;  // not affordable
    Color jumpColor = Color::White();     // bar of the unaffordable look
    Color bgJumpColor = Color::White();   // background of the unaffordable look
    // The affordable look, taken from the widgets themselves at creation.
    Color tempJumpColor = Color::White();
    Color tempBgJumpColor = Color::White();
    Color tempJumpPriceColor = Color::White();

    std::vector<int> spinVerVal;
    Text* spinVer = nullptr;
    Text* spinPrice = nullptr;
    Image* spinGold = nullptr;
    Image* spinFree = nullptr;
    Image* spinUpgBar = nullptr;
    Image* spinUpgBarBG = nullptr;
    Image* spinUpgradeParent = nullptr;
    Image* spinUpgradeParent2 = nullptr;
    Color spinColor = Color::White();
    Color bgSpinColor = Color::White();
    Color tempSpinColor = Color::White();
    Color tempBgSpinColor = Color::White();
    Color tempSpinPriceColor = Color::White();

    // ---- operations ----
    void MenuPanel();
    void GamePanel();
    // Hides the locked overlay, the final panel and every HUD panel.
    void Panelshide();
    void PanelShow(int i);
    void ShowLocked();
    void HideLocked();
    // comingFromx: 0 opened from the menu panel, 1 from the in-game panel. Stops time while open.
    void ShowSkinPanel(int comingFromx);
    void HideSkinPanel();
    void ShowPosePanel(int comingFromx);
    void HidePosePanel();
    // Redraws both upgrade rows and the coin texts from the store.
    void CheckUpgrades();
    void JumpUpgrade();
    void SpinUpgrade();
    // The level just won is the stored "level"; logs the completion and schedules WaitDo.
    void FinalPanelShow();
    // Reveals the five-fold button (by delayed call, 2 s of game time after the final panel).
    void WaitDo();
    void GiftPanel();
    // "No thanks" on the gift offer: ends it at once, as the end of its countdown does.
    void GiftNoThanks();
    void FinishPanel();
    // Reloads the current scene; the restart flag keeps its value.
    void ResetButton();
    void TakePhoto();
    void DeletePhoto();

    // Which screen a player sees now: "gift", "final", "lost", "skin", "pose", "finish", "game",
    // "menu" or "none" (the locked overlay is reported apart, see the headless report).
    std::string ShowingScreen() const;
    bool LockedShowing() const;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 public:
    void OnStart() override;
    void OnFrame() override;

 private:
    struct UpgradeRow;
    void CheckRow(const UpgradeRow& row, int money);
    void BuyRow(const UpgradeRow& row);
    UpgradeRow JumpRow();
    UpgradeRow SpinRow();
    void ShowCoins(int money);
    void ShowStage();
    Routine GiftCountdown();
    // What the end of the gift countdown does: the offer goes and play's panel comes back.
    void CloseGiftPanel();

    int comingFrom = 0;
    RoutineHandle giftRoutine_;
};

}  // namespace ss
