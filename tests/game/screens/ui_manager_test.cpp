// The screen manager on a small inline scene holding only what it works on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/ads/EventVariables.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/screens/TimeRecorder.h"
#include "game/screens/UIManager.h"
#include "platform/core/report_sections.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Drives the screen manager through its public calls and checks what a player would see: which
// objects are active, what the texts say, how full the bars are and how fast time runs. Stored
// values go into Prefs first, then the scene loads and runs a frame, and then calls are made on
// the single instance. The fixture tests share the scene below, while the camera and roster tests
// build smaller ones for the controllers they need. Many objects here start in the opposite state
// to the expected one, so that a check proves the manager changed them.
constexpr const char* kScene = R"({"objects": [
  {"name": "Clock", "components": [{"type": "TimeRecorder"}]},
  {"name": "Analytics", "components": [{"type": "EventVariables"}]},
  {"name": "Tramps", "children": [
    {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "R0"}, {"name": "R1"}, {"name": "R2"}]},
  {"name": "Gifts", "components": [{"type": "TrambolinGift",
    "trambolins": ["Tramps/P0", "Tramps/P1", "Tramps/P2"],
    "trambolinsReal": ["Tramps/R0", "Tramps/R1", "Tramps/R2"]}]},
  {"name": "Menu"}, {"name": "Game"}, {"name": "Right", "active": false}, {"name": "Left", "active": false},
  {"name": "Loading"}, {"name": "Locked"}, {"name": "Skin", "active": false}, {"name": "Pose", "active": false},
  {"name": "Final"}, {"name": "Lost", "active": false}, {"name": "Gift", "active": false},
  {"name": "Photo", "active": false}, {"name": "Flash", "active": false, "components": [{"type": "Image"}]},
  {"name": "TutJump", "active": false}, {"name": "PoseOpen", "active": false, "components": [{"type": "Image"}]},
  {"name": "Texts", "children": [
    {"name": "MoneyMenu", "components": [{"type": "Text"}]},
    {"name": "MoneyGame", "components": [{"type": "Text"}]},
    {"name": "Level", "components": [{"type": "Text"}]},
    {"name": "Score", "components": [{"type": "Text"}]},
    {"name": "ScoreFinish", "components": [{"type": "Text"}]},
    {"name": "Price", "components": [{"type": "Text"}]},
    {"name": "Multi", "components": [{"type": "Text", "text": "Locked"}]},
    {"name": "FinalMoney", "components": [{"type": "Text"}]},
    {"name": "FinalMoneyX5", "components": [{"type": "Text"}]},
    {"name": "LevelFirst", "components": [{"type": "Text"}]},
    {"name": "LevelLast", "components": [{"type": "Text"}]},
    {"name": "LevelFirstX", "components": [{"type": "Text"}]},
    {"name": "GiftCounter", "components": [{"type": "Text"}]}]},
  {"name": "LevelBar", "components": [{"type": "Image", "fillAmount": 0.5}]},
  {"name": "X5", "components": [{"type": "Button"},
    {"type": "Tween", "kind": "Move", "id": "cxz", "to": [0, 10, 0]}]},
  {"name": "Panels", "children": [
    {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "P3"}, {"name": "P4"}, {"name": "P5"}, {"name": "P6"}]},
  {"name": "Shop", "children": [
    {"name": "JumpVer", "components": [{"type": "Text"}]},
    {"name": "JumpPrice", "components": [{"type": "Text", "color": "#ffcc00ff"}]},
    {"name": "JumpGold", "components": [{"type": "Image"}]},
    {"name": "JumpFree", "components": [{"type": "Image"}]},
    {"name": "JumpBar", "components": [{"type": "Image", "color": "#00ff00ff"}]},
    {"name": "JumpBarBG", "components": [{"type": "Image", "color": "#0000ffff"}]},
    {"name": "JumpParent", "components": [{"type": "Image"}]},
    {"name": "JumpParent2", "components": [{"type": "Image"}]},
    {"name": "SpinVer", "components": [{"type": "Text"}]},
    {"name": "SpinPrice", "components": [{"type": "Text", "color": "#ff8800ff"}]},
    {"name": "SpinGold", "components": [{"type": "Image"}]},
    {"name": "SpinFree", "components": [{"type": "Image"}]},
    {"name": "SpinBar", "components": [{"type": "Image", "color": "#00ffffff"}]},
    {"name": "SpinBarBG", "components": [{"type": "Image", "color": "#ff00ffff"}]},
    {"name": "SpinParent", "components": [{"type": "Image"}]},
    {"name": "SpinParent2", "components": [{"type": "Image"}]}]},
  {"name": "UI", "components": [{"type": "UIManager",
    "m_MainPanel": "Menu", "m_GamePanel": "Game", "m_RightButton": "Right", "m_LeftButton": "Left",
    "sceneLoading": "Loading", "lockedScreen": "Locked", "skinPanel": "Skin", "posePanel": "Pose",
    "finalPanel": "Final", "lostPanel": "Lost", "giftPanel": "Gift", "photo": "Photo", "screenFlash": "Flash",
    "TutJump": "TutJump", "PoseOpen": "PoseOpen",
    "totalMoneyMenu": "Texts/MoneyMenu", "totalMoneyGame": "Texts/MoneyGame", "totalLevel": "Texts/Level",
    "m_ScoreText": "Texts/Score", "m_ScoreTextFinish": "Texts/ScoreFinish", "priceText": "Texts/Price",
    "MultiLockedText": "Texts/Multi",
    "panels": ["Panels/P0", "Panels/P1", "Panels/P2", "Panels/P3", "Panels/P4", "Panels/P5", "Panels/P6"],
    "finalX5Button": "X5", "finalMoney": "Texts/FinalMoney", "finalMoneyX5": "Texts/FinalMoneyX5",
    "levelfirst": "Texts/LevelFirst", "levellast": "Texts/LevelLast", "levelFirstx": "Texts/LevelFirstX",
    "levelBar": "LevelBar", "GiftCounter": "Texts/GiftCounter",
    "jumpVerVal": [100, 200, 300, 400, 500, 600],
    "jumpVer": "Shop/JumpVer", "jumpPrice": "Shop/JumpPrice", "jumpGold": "Shop/JumpGold",
    "jumpFree": "Shop/JumpFree", "jumpUpgBar": "Shop/JumpBar", "jumpUpgBarBG": "Shop/JumpBarBG",
    "jumpUpgradeParent": "Shop/JumpParent", "jumpUpgradeParent2": "Shop/JumpParent2",
    "jumpColor": "#ff0000ff", "bgJumpColor": "#808080ff",
    "spinVerVal": [150, 250, 350, 450, 550, 650],
    "spinVer": "Shop/SpinVer", "spinPrice": "Shop/SpinPrice", "spinGold": "Shop/SpinGold",
    "spinFree": "Shop/SpinFree", "spinUpgBar": "Shop/SpinBar", "spinUpgBarBG": "Shop/SpinBarBG",
    "spinUpgradeParent": "Shop/SpinParent", "spinUpgradeParent2": "Shop/SpinParent2",
    "spinColor": "#ffff00ff", "bgSpinColor": "#404040ff"}]}
]})";

// Tests that loop over cases keep this one world and call TestWorld::Reset at the top of each
// round. The order is Reset, then Prefs, then Load: the manager shows the stored values at
// creation, so they must be in place before the scene loads.
class UIManagerTest : public ::testing::Test {
 protected:
    TestWorld t;

    // The frame after loading lets first-frame work finish before anything is checked. The check
    // is an EXPECT because gtest's ASSERT macros work only in functions returning void, and the
    // same holds for At below.
    UIManager& Load() {
        t.world.LoadSceneJson(kScene, "ui.json");
        t.RunFrames(1);
        EXPECT_NE(nullptr, UIManager::_instance);
        return *UIManager::_instance;
    }
    // Children are addressed by their path from the root, such as "Shop/JumpBar". The failure
    // message prints the path, so a misspelt or renamed object can be told apart from a wrong
    // state.
    Object& At(const std::string& path) {
        Object* o = t.world.Find(path);
        EXPECT_NE(nullptr, o) << path;
        return *o;
    }
    bool On(const std::string& path) { return At(path).ActiveSelf(); }
    const std::string& TextOf(const std::string& path) { return At(path).GetComponent<Text>()->text; }
    Image& ImageOf(const std::string& path) { return *At(path).GetComponent<Image>(); }
    Color TextColour(const std::string& path) { return At(path).GetComponent<Text>()->color; }
};

TEST_F(UIManagerTest, CreationShowsTheMenuWithStageAndCoins) {
    Prefs::SetInt("level", 7);
    Prefs::SetInt("money", 1234);
    Load();
    // The scene starts Right and Left inactive, and Game, Loading, Locked, Final, the finish score
    // and all seven panels active. Creation therefore has to switch both kinds, not just leave the
    // scene as it was.
    EXPECT_TRUE(On("Menu"));
    EXPECT_TRUE(On("Right"));
    EXPECT_TRUE(On("Left"));
    EXPECT_FALSE(On("Game"));
    EXPECT_FALSE(On("Texts/ScoreFinish"));
    EXPECT_FALSE(On("Loading"));
    EXPECT_FALSE(On("Locked"));
    EXPECT_FALSE(On("Final"));
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(On("Panels/P" + std::to_string(i))) << i;
    EXPECT_TRUE(On("PoseOpen"));
    // The stored level counts from zero and five levels make a stage: 7 / 5 = 1, shown as 2
    // because stages are numbered from one.
    EXPECT_EQ("2", TextOf("Texts/Level"));  // level 7 is in stage 2
    EXPECT_EQ("1234", TextOf("Texts/MoneyMenu"));
    EXPECT_EQ("1234", TextOf("Texts/MoneyGame"));
    EXPECT_EQ("menu", UIManager::_instance->ShowingScreen());
}

// Both rows are set to the same level; each has its own six-entry table.
TEST_F(UIManagerTest, UpgradeRowsShowPriceFreeOrCompleted) {
    const struct {
        int level;
        int money;
        const char* jumpPrice;
        const char* spinPrice;
        bool gold, free;
        // The fill is the level over the six table entries, so level 1 gives 1/6, and it stays at
        // 1 for level 9. Prices are looked up by the current level: level 1 shows jumpVerVal[1] =
        // 200 and spinVerVal[1] = 250. Levels 2 to 5 show FREE in place of the table price, and
        // from 6 on there is no entry left to show.
        float fill;
    } cases[] = {
        {0, 50, "100", "150", true, false, 0.0f},
        {1, 5000, "200", "250", true, false, 1.0f / 6},
        {2, 5000, "FREE", "FREE", false, true, 2.0f / 6},
        {5, 5000, "FREE", "FREE", false, true, 5.0f / 6},
        {6, 5000, "COMPLETED", "COMPLETED", false, false, 1.0f},
        {9, 5000, "COMPLETED", "COMPLETED", false, false, 1.0f},  // beyond the table: nothing to sell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld::Reset();
        Prefs::SetInt("JumpUpg", c.level);
        Prefs::SetInt("SpinUpg", c.level);
        Prefs::SetInt("money", c.money);
        Load();
        for (const std::string row : {"Jump", "Spin"}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(row == "Jump" ? c.jumpPrice : c.spinPrice, TextOf("Shop/" + row + "Price"));
            // The version text is the stored level as it stands, even past the table: level 9
            // reads V9 while the bar stays full.
            EXPECT_EQ("V" + std::to_string(c.level), TextOf("Shop/" + row + "Ver"));
            EXPECT_EQ(c.gold, On("Shop/" + row + "Gold"));
            EXPECT_EQ(c.free, On("Shop/" + row + "Free"));
            // Sixths have no exact float value, so the fill is compared with a small tolerance.
            EXPECT_NEAR(c.fill, ImageOf("Shop/" + row + "Bar").FillAmount(), 1e-6f);
        }
        EXPECT_EQ(std::to_string(c.money), TextOf("Texts/MoneyMenu"));
    }
}

TEST_F(UIManagerTest, UpgradeLookFollowsWhetherThePriceIsAffordable) {
    // 100 is exactly the jump price (affordable); 150 is the spin price, one more than 149.
    for (int money : {99, 100, 149, 150}) {
        SCOPED_TRACE(money);
        TestWorld::Reset();
        Prefs::SetInt("money", money);
        UIManager& ui = Load();
        // The table is filled after Load because the temp colours are the manager's record of the
        // widgets' scene colours. That record has to be taken before the first recolouring, which
        // at 99 coins already happens while loading.
        const struct {
            std::string row;
            int price;
            Color colour, bgColour, tempColour, tempBg, tempPrice;
        } rows[] = {
            {"Jump", 100, ui.jumpColor, ui.bgJumpColor, ui.tempJumpColor, ui.tempBgJumpColor,
             ui.tempJumpPriceColor},
            {"Spin", 150, ui.spinColor, ui.bgSpinColor, ui.tempSpinColor, ui.tempBgSpinColor,
             ui.tempSpinPriceColor},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            const bool affordable = money >= r.price;
            // The affordable look is what the scene gave the widgets, not the unaffordable one.
            EXPECT_NE(r.colour, r.tempColour);
            EXPECT_NE(Color::White(), r.tempPrice);
            EXPECT_EQ(affordable ? r.tempPrice : Color::White(), TextColour("Shop/" + r.row + "Price"));
            EXPECT_EQ(affordable ? r.tempColour : r.colour, ImageOf("Shop/" + r.row + "Bar").color);
            EXPECT_EQ(affordable ? r.tempBg : r.bgColour, ImageOf("Shop/" + r.row + "BarBG").color);
            // The two parents are alternatives, so exactly one of them is on at a time.
            EXPECT_EQ(affordable, On("Shop/" + r.row + "Parent"));
            EXPECT_EQ(!affordable, On("Shop/" + r.row + "Parent2"));
        }
    }
}

TEST_F(UIManagerTest, BuyingAnUpgradeLevel) {
    const struct {
        int level, money;
        bool jump;
        // Each price is the table entry at the level held before buying. The last case buys spin
        // level 2 from level 1 for spinVerVal[1] = 250, so 1000 coins become 750. A refused
        // purchase must leave both the level and the coins as they were.
        int levelAfter, moneyAfter;
    } cases[] = {
        {0, 100, true, 1, 0},      // money equal to the price buys
        {0, 99, true, 0, 99},      // one short: nothing
        {2, 300, true, 3, 0},      // a free level bought with coins costs its table price
        {6, 9999, true, 6, 9999},  // at the top: nothing left
        {8, 9999, true, 8, 9999},  // past the top (damaged store): nothing, no reading past the table
        {1, 1000, false, 2, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.money << " " << c.jump);
        TestWorld::Reset();
        const std::string key = c.jump ? "JumpUpg" : "SpinUpg";
        Prefs::SetInt(key, c.level);
        Prefs::SetInt("money", c.money);
        UIManager& ui = Load();
        c.jump ? ui.JumpUpgrade() : ui.SpinUpgrade();
        // The new level and balance are read from Prefs straight after the call, with no frame in
        // between, so the purchase has to store them itself. The texts checked next must be
        // redrawn in the same call.
        EXPECT_EQ(c.levelAfter, Prefs::GetInt(key));
        EXPECT_EQ(c.moneyAfter, Prefs::GetInt("money"));
        EXPECT_EQ(std::to_string(c.moneyAfter), TextOf("Texts/MoneyGame"));
        EXPECT_EQ("V" + std::to_string(c.levelAfter), TextOf(c.jump ? "Shop/JumpVer" : "Shop/SpinVer"));
        // Buying in one row must not touch the other. The last case also depends on Reset clearing
        // the store, since the case before it left JumpUpg at 8.
        EXPECT_EQ(0, Prefs::GetInt(c.jump ? "SpinUpg" : "JumpUpg"));
    }
}

TEST_F(UIManagerTest, FinalPanelShowsStageProgressAndPayout) {
    const struct {
        int level;
        const char *won, *first, *last, *base, *x5;
        // All the numbers follow from the stored, zero-based level. For level 3 the level won is 3
        // + 1 = 4, the payout is 4 * 200 = 800 and five times that is 4000. The stage is 3 / 5 + 1
        // = 1 with 2 as the next, and the bar is (3 % 5 + 1) / 5 = 0.8. The gift offer comes when
        // level % 5 is 3, hence at 3 and 8. At level 5 a new stage begins and the bar drops to
        // 0.2.
        float stageBar;
        bool gift;
    } cases[] = {
        {3, "4", "1", "2", "800", "4000", 0.8f, true},    // fourth level of the stage: gift offer
        {4, "5", "1", "2", "1000", "5000", 1.0f, false},  // fifth: the stage bar is full
        {5, "6", "2", "3", "1200", "6000", 0.2f, false},
        {8, "9", "2", "3", "1800", "9000", 0.8f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld::Reset();
        Prefs::SetInt("level", c.level);
        UIManager& ui = Load();
        // Stored after Load, when the trampolines have already been drawn for grade 0. Grade 1 can
        // then appear only through a redraw, which is what tells the cases with an offer from
        // those without.
        Prefs::SetInt("giftTrambolin", 1);  // the gift offer redraws the trampolines
        // Lets the scene clock move well away from zero, so that the time in the completion event
        // can be told from a timer that never ran.
        t.RunFor(0.5);
        ui.FinalPanelShow();
        EXPECT_TRUE(On("Final"));
        EXPECT_EQ(c.won, TextOf("Texts/LevelFirstX"));
        EXPECT_EQ(c.first, TextOf("Texts/LevelFirst"));
        EXPECT_EQ(c.last, TextOf("Texts/LevelLast"));
        EXPECT_EQ(c.base, TextOf("Texts/FinalMoney"));
        EXPECT_EQ(c.x5, TextOf("Texts/FinalMoneyX5"));
        EXPECT_NEAR(c.stageBar, ImageOf("LevelBar").FillAmount(), 1e-6f);
        EXPECT_EQ(c.gift, On("Gift"));
        EXPECT_EQ(c.gift, On("Tramps/R1"));  // redrawn for grade 1 only with the offer
        EXPECT_EQ(c.gift, On("Tramps/P2"));
        EXPECT_EQ(!c.gift, On("Tramps/R0"));
        EXPECT_EQ(c.gift ? "gift" : "final", ui.ShowingScreen());
        // The completion reports the level after the one won, with the scene clock's time.
        std::ostringstream expected;
        // Winning stored level 3 shows "4" on the panel but is reported as fb_level=5. The time is
        // streamed from the live timer instead of being written as a literal, because its exact
        // float depends on the frames that were run.
        expected << "LevelComplete fb_level=" << c.level + 2
                 << " fb_description=" << TimeRecorder::_instance->timer;
        ASSERT_FALSE(EventVariables::Logged().empty());
        // A completion logs two lines, the event itself and then a progression line, so the event
        // is the last but one.
        EXPECT_EQ(expected.str(), EventVariables::Logged()[EventVariables::Logged().size() - 2]);
        EXPECT_GT(TimeRecorder::_instance->timer, 0.4f);
        // Nothing is paid by showing the panel.
        EXPECT_EQ(0, Prefs::GetInt("money"));
    }
}

// The button's scale is the sign of its presence: zero hides it and one shows it. Its tween must
// stay still until then, so the movement starts together with the button. The checks at 1.9 and
// 2.1 seconds bracket the delay without depending on the exact frame in which it ends.
TEST_F(UIManagerTest, FiveFoldButtonAppearsTwoSecondsAfterTheFinalPanel) {
    UIManager& ui = Load();
    Object& button = At("X5");
    Tween* tween = button.GetComponent<Tween>();
    ui.FinalPanelShow();
    EXPECT_EQ(Vec3::Zero(), button.GetTransform().LocalScale());
    t.RunFor(1.9);
    EXPECT_EQ(Vec3::Zero(), button.GetTransform().LocalScale());
    EXPECT_FALSE(tween->IsPlaying());
    t.RunFor(0.2);
    EXPECT_EQ(Vec3::One(), button.GetTransform().LocalScale());
    EXPECT_TRUE(tween->IsPlaying());
}

TEST_F(UIManagerTest, GiftCountdownRunsFifteenGameSecondsThenCloses) {
    // Stored level 3 is the fourth of its stage, which makes FinalPanelShow open the gift offer
    // and start its countdown.
    Prefs::SetInt("level", 3);
    UIManager& ui = Load();
    Time::SetTimeScale(0.5f);  // on game time: twice as long in real time
    ui.FinalPanelShow();
    EXPECT_FALSE(On("Game"));
    // The first text is taken before any frame runs, so opening the offer must write 00:15 at once
    // and not wait for the first tick.
    std::vector<std::string> shown{TextOf("Texts/GiftCounter")};
    double real = 0;
    // The limit of 40 real seconds ends the loop if the offer never closes, and the checks below
    // then fail in place of the test hanging.
    while (On("Gift") && real < 40) {
        t.RunFrames(1);
        real += 1.0 / 60;
        // Only changes are added, so the list holds the texts in the order they appeared, without
        // the repeats from frames in between.
        if (TextOf("Texts/GiftCounter") != shown.back()) shown.push_back(TextOf("Texts/GiftCounter"));
    }
    // The expected list ends at 00:01. The text is read after the frame that closes the offer too,
    // so a 00:00 written in that frame would show up as an extra entry.
    std::vector<std::string> expected;
    for (int s = 15; s >= 1; --s)
        expected.push_back(s >= 10 ? "00:" + std::to_string(s) : "00:0" + std::to_string(s));
    EXPECT_EQ(expected, shown);
    // Fifteen game seconds at half speed take 15 / 0.5 = 30 real seconds. The tolerance covers a
    // few frames of rounding.
    EXPECT_NEAR(30.0, real, 0.1);
    EXPECT_FALSE(On("Gift"));
    EXPECT_TRUE(On("Game"));
    // The scale was 0.5 when the offer opened. Closing it goes on to the game panel at normal
    // speed and does not keep the slower one.
    EXPECT_EQ(1.0f, Time::TimeScale());
}

TEST_F(UIManagerTest, GiftCountdownHoldsWhileTheGameIsPaused) {
    UIManager& ui = Load();
    ui.GiftPanel();
    // After 2.5 seconds two whole seconds have been counted off, 15 - 2 = 13. Stopping in the
    // middle of a second keeps the check away from the frame in which the text changes.
    t.RunFor(2.5);
    EXPECT_EQ("00:13", TextOf("Texts/GiftCounter"));
    Time::SetTimeScale(0);
    // Twice the length of the whole countdown passes in real time, so a countdown on real time
    // would have closed the offer by now.
    t.RunFor(30);
    EXPECT_EQ("00:13", TextOf("Texts/GiftCounter"));
    EXPECT_TRUE(On("Gift"));
}

TEST_F(UIManagerTest, SkinAndPoseScreensReturnWhereTheyWereOpened) {
    for (bool skin : {true, false}) {
        // The argument given on opening names the screen to go back to, 0 for the menu and 1 for
        // the game. The same panel is brought up first, so the return can be checked against where
        // the player really was.
        for (int from : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (skin ? "skin " : "pose ") << from);
            TestWorld::Reset();
            UIManager& ui = Load();
            from == 0 ? ui.MenuPanel() : ui.GamePanel();
            ui.ShowLocked();
            skin ? ui.ShowSkinPanel(from) : ui.ShowPosePanel(from);
            const std::string screen = skin ? "Skin" : "Pose";
            EXPECT_TRUE(On(screen));
            EXPECT_FALSE(On("Menu"));
            EXPECT_FALSE(On("Game"));
            EXPECT_FALSE(On("Locked"));
            // Time stands still while either screen is open, and hiding the screen must set it
            // running again. Otherwise the game would come back frozen.
            EXPECT_EQ(0.0f, Time::TimeScale());
            EXPECT_EQ(skin ? "skin" : "pose", ui.ShowingScreen());
            // Opening the screen has just hidden the overlay, so it must be shown again here.
            // Without this, the last check could not tell a close that hides the overlay from one
            // that leaves it alone.
            ui.ShowLocked();  // the roster may show it again while the screen is open
            skin ? ui.HideSkinPanel() : ui.HidePosePanel();
            EXPECT_FALSE(On(screen));
            EXPECT_EQ(from == 0, On("Menu"));
            EXPECT_EQ(from == 1, On("Game"));
            EXPECT_EQ(1.0f, Time::TimeScale());
            // Closing the skin screen hides the locked overlay; closing the pose screen leaves it.
            EXPECT_EQ(!skin, On("Locked"));
        }
    }
}

TEST_F(UIManagerTest, OpponentModeLabelUnlocksFromLevelNine) {
    // The levels 8 and 9 sit on either side of the limit. The scene's own text is already
    // "Locked", so it is the change to "Unlocked" that proves the manager wrote the label.
    for (int level : {0, 8, 9, 20}) {
        SCOPED_TRACE(level);
        TestWorld::Reset();
        Prefs::SetInt("level", level);
        Load();
        EXPECT_EQ(level >= 9 ? "Unlocked" : "Locked", TextOf("Texts/Multi"));
    }
}

TEST_F(UIManagerTest, JumpHintOnLevelsOneTwoFourAndFive) {
    // Runs through every level from 0 to 7 so that the gap at 3 and the end after 5 are covered as
    // well as the levels with the hint. The hint starts inactive in the scene, so where it is
    // expected the manager must have switched it on.
    for (int level = 0; level <= 7; ++level) {
        SCOPED_TRACE(level);
        TestWorld::Reset();
        Prefs::SetInt("level", level);
        Load();
        const bool expected = level == 1 || level == 2 || level == 4 || level == 5;
        EXPECT_EQ(expected, On("TutJump"));
    }
}

TEST_F(UIManagerTest, PanelsFinishScreenAndPhoto) {
    Prefs::SetInt("money", 70);
    UIManager& ui = Load();
    ui.GamePanel();
    EXPECT_FALSE(On("Menu"));
    EXPECT_TRUE(On("Game"));
    EXPECT_EQ("game", ui.ShowingScreen());
    ui.PanelShow(3);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(i == 3, On("Panels/P" + std::to_string(i))) << i;
    // Panel 3 is still showing at this point. An index one past the last of the seven must
    // therefore hide the current panel as well as show nothing new.
    ui.PanelShow(7);  // no such panel: all stay hidden
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(On("Panels/P" + std::to_string(i))) << i;

    ui.TakePhoto();
    EXPECT_TRUE(On("Photo"));
    EXPECT_TRUE(On("Flash"));
    ui.DeletePhoto();
    EXPECT_FALSE(On("Photo"));
    EXPECT_FALSE(On("Flash"));

    // The finish view reuses the menu panel without its two side buttons and with the finish score
    // added. Both buttons were switched on at creation, so they have to be hidden here.
    ui.FinishPanel();  // no live figure in this scene: the finish score reads 0
    EXPECT_TRUE(On("Menu"));
    EXPECT_FALSE(On("Game"));
    EXPECT_FALSE(On("Right"));
    EXPECT_FALSE(On("Left"));
    EXPECT_TRUE(On("Texts/ScoreFinish"));
    EXPECT_EQ("0", TextOf("Texts/ScoreFinish"));
    EXPECT_EQ("finish", ui.ShowingScreen());

    // The overlay lies over a screen and is not one itself: the report keeps "finish" as the
    // showing screen and gives the overlay a flag of its own.
    ui.ShowLocked();
    nlohmann::json report;
    ReportSections::WriteAll(report);
    EXPECT_EQ("finish", report["screen"]["showing"]);
    EXPECT_EQ(true, report["screen"]["locked"]);
}

// The skin and gift screens switch the flow controller's cameras.
TEST(UIManagerCameraTest, SkinAndGiftScreensSwitchTheirCameras) {
    // The manager gets just four of its references here, so these screen changes must work with
    // the texts, shop widgets and other panels left unset. The cameras belong to GameManager,
    // which is why the scene needs that component too.
    TestWorld t;
    t.world.LoadSceneJson(R"({"executionOrder": ["UIManager", "GameManager"], "objects": [
      {"name": "SkinCam", "active": false}, {"name": "GiftCam", "active": false},
      {"name": "Skin", "active": false}, {"name": "Gift", "active": false}, {"name": "Menu"}, {"name": "Game"},
      {"name": "Flow", "components": [{"type": "GameManager", "m_SkinCamera": "SkinCam", "m_giftCam": "GiftCam"}]},
      {"name": "UI", "components": [{"type": "UIManager", "m_MainPanel": "Menu", "m_GamePanel": "Game",
        "skinPanel": "Skin", "giftPanel": "Gift"}]}]})");
    t.RunFrames(1);
    UIManager& ui = *UIManager::_instance;
    Object& skinCam = *t.world.Find("SkinCam");
    Object& giftCam = *t.world.Find("GiftCam");
    ui.ShowSkinPanel(0);
    EXPECT_TRUE(skinCam.ActiveSelf());
    ui.HideSkinPanel();
    EXPECT_FALSE(skinCam.ActiveSelf());
    ui.GiftPanel();
    EXPECT_TRUE(giftCam.ActiveSelf());
    EXPECT_FALSE(t.world.Find("Game")->ActiveSelf());
    // Just past the fifteen seconds of the countdown, with a little room for frame rounding.
    // Closing the offer has to switch its camera off as well as bring the game back.
    t.RunFor(15.1);
    EXPECT_FALSE(giftCam.ActiveSelf());
    EXPECT_TRUE(t.world.Find("Game")->ActiveSelf());
}

// The score texts follow the live figure and the price text the roster character in view.
TEST(UIManagerRosterTest, ScoreAndPriceTextsFollowTheFigureAndTheCharacterInView) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
      {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Roster/C0", "Roster/C1"]}],
       "children": [
        {"name": "C0", "components": [{"type": "CharacterMenuValues", "price": 1500.9}]},
        {"name": "C1", "components": [{"type": "CharacterMenuValues", "price": 300}]}]},
      {"name": "Live", "components": [{"type": "RagdollController", "enabled": false}]},
      {"name": "Menu"},
      {"name": "Score", "components": [{"type": "Text", "text": "-"}]},
      {"name": "ScoreFinish", "components": [{"type": "Text"}]},
      {"name": "Price", "components": [{"type": "Text"}]},
      {"name": "UI", "components": [{"type": "UIManager", "m_MainPanel": "Menu", "m_ScoreText": "Score",
        "m_ScoreTextFinish": "ScoreFinish", "priceText": "Price"}]}]})");
    // Both instances exist as soon as the scene has loaded, before the first frame.
    UIManager& ui = *UIManager::_instance;
    CharacterManager& roster = *CharacterManager::_instance;
    Text& score = *t.world.Find("Score")->GetComponent<Text>();
    Text& price = *t.world.Find("Price")->GetComponent<Text>();
    t.RunFrames(1);
    EXPECT_EQ("-", score.text);  // no live figure in the menu: the text is left alone
    // Prices and scores are cut down to whole numbers, not rounded: 1500.9 shows as 1500, and 7.9
    // below shows as 7.
    EXPECT_EQ("BUY : 1500  COIN", price.text);

    // Nothing tells the manager about these changes. It has to look up the character in view and
    // the live figure again during the next frame. The figure's controller is disabled in the
    // scene, yet its score is still read.
    roster.m_CharacterId = 1;
    roster.m_TempCharacter = t.world.Find("Live");
    roster.m_TempCharacter->GetComponent<RagdollController>()->m_ScoreAng = 7.9f;
    t.RunFrames(1);
    EXPECT_EQ("7", score.text);
    EXPECT_EQ("BUY : 300  COIN", price.text);

    roster.m_TempCharacter->GetComponent<RagdollController>()->m_ScoreAng = 12.0f;
    // No frame runs after the score is set to 12, so FinishPanel must read the figure itself and
    // not reuse the 7 shown before.
    ui.FinishPanel();
    EXPECT_EQ("12", t.world.Find("ScoreFinish")->GetComponent<Text>()->text);
    EXPECT_TRUE(t.world.Find("ScoreFinish")->ActiveSelf());
}

}  // namespace
}  // namespace ss::test
