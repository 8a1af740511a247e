/*
 * Each frame the active objectives turn game state into the fill of one progress bar, and a full
 * bar wins the level. OnStart empties the bar, then delayed calls show the first objects and arm
 * completion. OnFrame lets the objectives write the bar and ends with CheckComplete, which reads
 * it back. The bonus and boss countdowns run beside this as routines and end in Won or TimeUp.
 * Both paths share won_ and complete, which keep a decided level from being won again, so an
 * ending has to change at least one of them.
 */
#include "game/flow/Level.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/ads/EventVariables.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/TimeRecorder.h"
#include "game/screens/UIManager.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/show.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"

namespace ss {

namespace {
// HUD panels of the screen manager, by objective.
constexpr int kPanelCollect = 0;
// These numbers index the screen manager's panels list, so they must follow the order of that
// list. Flip and combo flip share panel 2 and differ there only in the caption and the count.
constexpr int kPanelMotion = 1;
constexpr int kPanelFlip = 2;
constexpr int kPanelHighest = 3;
constexpr int kPanelBonus = 4;
constexpr int kPanelBoss = 5;
constexpr int kPanelJump = 6;

constexpr float kCompleteArmSeconds = 0.5f;  // a level full at start still waits this long
constexpr float kShowObjectsSeconds = 0.1f;
constexpr float kJumperOnHeightLevel = 3.0f;
// Both gift ranges are whole seconds counted from ShowObjects, not from the start of the level, so
// the 0.1 s delay comes on top.
constexpr int kCaveMinSeconds = 7;
constexpr int kCaveMaxSeconds = 29;
constexpr int kJumperMinSeconds = 10;
constexpr int kJumperMaxSeconds = 29;
constexpr float kHudUnitsPerMetre = 400;  // height markers
constexpr float kMeterTextScale = 10;     // the height texts
constexpr float kBonusTimerFull = 30;     // the bonus timer image is full at 30 s
constexpr double kCountdownStep = 1.0;    // seconds of game time per countdown step
constexpr const char* kOpponentPlayback = "RemoteAI";

void Write(Text* t, std::string s) {
    if (t) t->text = std::move(s);
}
// Entry i of a list, or null when i is outside it.
Object* At(const std::vector<Object*>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)];
}
void RestartTween(Text* t) {
    if (!t) return;
    if (Tween* tween = t->GetObject().GetComponent<Tween>()) tween->Restart();
}
// Only the height moves the marker; its x is set back to 0 on each call. A height of 0.5 puts it
// at 0.5 * 400 = 200 HUD units, and negative heights go below the anchor.
void PlaceMarker(Image* marker, float y) {
    if (!marker) return;
    if (RectTransform* rt = marker->GetObject().GetComponent<RectTransform>())
        rt->anchoredPosition = Vec2{0, y * kHudUnitsPerMetre};
}

// The counters a tester of a level wants to see in a headless run.
[[maybe_unused]] const bool kLevelSection = [] {
    // The initializer of the constant does the registering, before main code asks for a report.
    // The lambda looks the level up on each call, so it follows level changes and holds no pointer
    // between reports.
    ReportSections::Add("level", [](nlohmann::json& out) {
        Level* level = Level::Current();
        if (!level || !level->GetObject().ActiveInHierarchy()) {
            // A scene without an active level reports a JSON null, which a reader can tell apart
            // from a level whose counters are all 0.
            out = nullptr;
            return;
        }
        const Level::M_System& m = level->m_system;
        const UIManager* ui = UIManager::_instance;
        nlohmann::json flags = nlohmann::json::array();
        // Only the first entry spells out std::pair: it fixes the element type of the list, and
        // the plain braces after it convert to that type.
        for (auto [on, name] : {std::pair{m.flip, "flip"},
                                {m.comboflip, "comboflip"},
                                {m.highest, "highest"},
                                {m.jump, "jump"},
                                {m.motion, "motion"},
                                {m.collect, "collect"},
                                {m.bonus, "bonus"},
                                {m.boss, "boss"}})
            if (on) flags.push_back(name);
        out = {{"name", level->GetObject().Name()},
               {"objectives", flags},
               {"bar", ui && ui->bar ? nlohmann::json(ui->bar->FillAmount()) : nlohmann::json(nullptr)},
               {"complete", level->CompletionArmed()},
               {"flipCountRt", level->flipCountRt},
               {"highestCountRt", level->highestCountRt},
               {"collectCountRt", m.collectCountRt},
               {"motionCountRt", m.motionCountRt},
               {"jumpCountRt", m.jumpCountRt},
               {"bonusTime", m.bonusTime},
               {"bossTime", m.bossTime},
               {"bossCountRt", m.bossCountRt},
               {"bossCountEnemy", m.bossCountEnemy}};
    });
    return true;
}();
}  // namespace

void Level::M_System::Reflect(RecordFields<M_System>& r) {
    // The strings are the names under which scene data knows these members. Their uneven casing is
    // part of that data, so renaming one here also means changing the scenes.
    r.Field("Stage", &M_System::Stage)
        .Field("collectCountText", &M_System::collectCountText)
        .Field("flipCountText", &M_System::flipCountText)
        .Field("flipCountTextRT", &M_System::flipCountTextRT)
        .Field("motionText", &M_System::motionText)
        .Field("highMeterText", &M_System::highMeterText)
        .Field("bonusText", &M_System::bonusText)
        .Field("BossText", &M_System::BossText)
        .Field("collect", &M_System::collect)
        .Field("collectCount", &M_System::collectCount)
        .Field("collectCountRt", &M_System::collectCountRt)
        .Field("collectGO", &M_System::collectGO)
        .Field("motion", &M_System::motion)
        .Field("motionCount", &M_System::motionCount)
        .Field("motionCountRt", &M_System::motionCountRt)
        .Field("motionGO", &M_System::motionGO)
        .Field("jump", &M_System::jump)
        .Field("jumpCount", &M_System::jumpCount)
        .Field("jumpCountRt", &M_System::jumpCountRt)
        .Field("jumpOnce", &M_System::jumpOnce)
        .Field("flip", &M_System::flip)
        .Field("flipcount", &M_System::flipcount)
        .Field("comboflip", &M_System::comboflip)
        .Field("comboflipcount", &M_System::comboflipcount)
        .Field("highest", &M_System::highest)
        .Field("highestCount", &M_System::highestCount)
        .Field("highestBar", &M_System::highestBar)
        .Field("highYourPosY", &M_System::highYourPosY)
        .Field("highestBarLimit", &M_System::highestBarLimit)
        .Field("bonus", &M_System::bonus)
        .Field("bonusTime", &M_System::bonusTime)
        .Field("bonusGO", &M_System::bonusGO)
        .Field("bonusTR", &M_System::bonusTR)
        .Field("boss", &M_System::boss)
        .Field("bossTime", &M_System::bossTime)
        .Field("bossGO", &M_System::bossGO)
        .Field("bossCountRt", &M_System::bossCountRt)
        .Field("bossCountEnemy", &M_System::bossCountEnemy);
}

SS_REGISTER(Level, Behaviour) {
    c.Field("StageCount", &Level::StageCount);
    c.Field("comboCount", &Level::comboCount);
    c.Field("m_system", &Level::m_system);
    c.Field("flipCountRt", &Level::flipCountRt);
    c.Field("highestCountRt", &Level::highestCountRt);
    // Delayed calls pass a method by name: OnStart and ShowObjects use "CompleteFalser",
    // "ShowObjects", "OpenJumper" and "OpenCave". A rename has to change the string here and at
    // those calls, and the compiler will not notice a mismatch.
    c.Operation("CollectShow", &Level::CollectShow);
    c.Operation("MotionShow", &Level::MotionShow);
    c.Operation("BossCollectShow", &Level::BossCollectShow);
    c.Operation("BossShow", &Level::BossShow);
    c.Operation("BonusShow", &Level::BonusShow);
    c.Operation("BossCounter", &Level::BossCounter);
    c.Operation("OpenJumper", &Level::OpenJumper);
    c.Operation("OpenCave", &Level::OpenCave);
    c.Operation("CompleteFalser", &Level::CompleteFalser);
    c.Operation("ShowObjects", &Level::ShowObjects);
    c.Operation("Hide", &Level::Hide);
}

Level* Level::Current() {
    LevelManager* levels = LevelManager::_instance;
    if (!levels) return nullptr;
    // At turns an index outside the list into null, so a level id that matches no root gives no
    // level instead of reading past the end.
    Object* root = At(levels->m_Levels, levels->m_LevelId);
    return root ? root->GetComponent<Level>() : nullptr;
}

void Level::CheckData(DataCheck& check) const {
    const std::string level = "level '" + GetObject().Name() + "': ";
    // The flip, combo flip, motion and collect goals are divisors in the per-frame bar updates. A
    // goal of 0 would give 0/0 at first, shown as an empty bar, and then 1/0, which clamps to a
    // full bar and wins after one step. A bounce goal of 0 would be met as soon as the hips are
    // above 0.
    auto needGoal = [&](bool on, int goal, const char* flag, const char* field) {
        if (on && goal < 1)
            check.Fail(std::string("m_system.") + field, level + flag + " needs a goal of at least 1");
    };
    needGoal(m_system.flip, m_system.flipcount, "flip", "flipcount");
    needGoal(m_system.comboflip, m_system.comboflipcount, "comboflip", "comboflipcount");
    needGoal(m_system.jump, m_system.jumpCount, "jump", "jumpCount");
    needGoal(m_system.motion, m_system.motionCount, "motion", "motionCount");
    needGoal(m_system.collect, m_system.collectCount, "collect", "collectCount");
    // Stage is a second divisor of the flip progress, so it needs the same lower limit as the
    // goals.
    if ((m_system.flip || m_system.comboflip) && m_system.Stage < 1)
        check.Fail("m_system.Stage", level + "the flip objectives need a Stage of at least 1");
    // Every goal must have an object to show for it.
    if (m_system.collect && static_cast<int>(m_system.collectGO.size()) < m_system.collectCount)
        check.Fail("m_system.collectGO", level + "needs at least collectCount collectibles");
    // With 5 targets wanted and 4 in the list, the fifth would have nothing to show and the bar
    // would stay at 4/5.
    if (m_system.motion && static_cast<int>(m_system.motionGO.size()) < m_system.motionCount)
        check.Fail("m_system.motionGO", level + "needs at least motionCount pose targets");
}

// ---- start ----

void Level::OnStart() {
    SetBar(0);
    if (UIManager* ui = UIManager::_instance) {
        // The two markers come from the screen manager and replace whatever the scene data put in
        // these fields. Without a screen manager the scene's values stay.
        m_system.highestBar = ui->highGoal;
        m_system.highYourPosY = ui->yourHigh;
    } else {
        Warn("screen manager");
    }
    m_system.collectCountRt = 0;
    m_system.motionCountRt = 0;
    SetBar(0);
    if (m_system.bonus) StartRoutine(BonusCounter());
    // Starting with the flag set lets the first dip below 0 count even if the hips were not seen
    // above 0 before.
    if (m_system.jump) m_system.jumpOnce = true;
    Invoke("CompleteFalser", kCompleteArmSeconds);
    Invoke("ShowObjects", kShowObjectsSeconds);
}

void Level::CompleteFalser() { complete = true; }

void Level::ShowObjects() {
    UIManager* ui = UIManager::_instance;
    if (ui) Show(ui->PoseOpen, true);
    // Everything is hidden first, because the scene may have objects switched on. Then only the
    // first flag that matches in the order collect, motion, boss, bonus gets its objects shown: a
    // collect level with a bonus clock shows a collectible and not bonusGO.
    Hide();
    if (m_system.collect) {
        CollectShow();
    } else if (m_system.motion) {
        MotionShow();
    } else if (m_system.boss) {
        // The opponent playback brings the figure back when the race starts.
        if (CharacterManager* roster = CharacterManager::_instance; roster && roster->m_TempCharacter)
            roster->m_TempCharacter->SetActive(false);
        BossShow();
    } else if (m_system.bonus) {
        BonusShow();
    }

    if (m_system.highest) {
        // Height levels offer the jump gift early and no cage.
        Invoke("OpenJumper", kJumperOnHeightLevel);
        // This undoes the switch at the top of the method, since height levels go without the pose
        // button. The return also skips the random timers below, which would offer the cage and
        // ask for the jump gift a second time.
        if (ui) Show(ui->PoseOpen, false);
        return;
    }
    // Bonus levels get no cage offer but still get the jump gift.
    if (!m_system.bonus)
        Invoke("OpenCave", static_cast<float>(Random::RangeInclusive(kCaveMinSeconds, kCaveMaxSeconds)));
    Invoke("OpenJumper", static_cast<float>(Random::RangeInclusive(kJumperMinSeconds, kJumperMaxSeconds)));
}

// ---- object display ----

void Level::Hide() {
    if (UIManager* ui = UIManager::_instance) {
        Show(ui->watchCave, false);
        Show(ui->watchJump, false);
    }
    for (Object* o : m_system.collectGO) Show(o, false);
    for (Object* o : m_system.motionGO) Show(o, false);
    Show(m_system.bonusGO, false);
    for (Object* o : m_system.bossGO) Show(o, false);
}

void Level::CollectShow() {
    // Hiding comes before the count check, so the last collectible disappears as well once it is
    // taken. MotionShow checks first and therefore leaves its last target visible.
    Hide();
    if (m_system.collectCountRt < m_system.collectCount)
        Show(At(m_system.collectGO, m_system.collectCountRt), true);
}

void Level::MotionShow() {
    // The early return must stay ahead of Hide: after the last target the display is left as it
    // is, gift buttons included.
    if (m_system.motionCountRt >= m_system.motionCount) return;
    Hide();
    Show(At(m_system.motionGO, m_system.motionCountRt), true);
}

void Level::BossShow() {
    Hide();
    for (Object* o : m_system.bossGO) Show(o, true);
    // At the start of a race all counters are 0, so this is the same point that BossCollectShow
    // shows at the end of the method.
    Show(At(m_system.collectGO, m_system.collectCountRt), true);
    // The opponent playback lives on the boss panel; it starts the race and the countdown.
    UIManager* ui = UIManager::_instance;
    Object* panel = ui ? At(ui->panels, kPanelBoss) : nullptr;
    bool found = false;
    if (panel)
        for (const auto& c : panel->Components())
            if (const ClassInfo* info = c->Class(); info && info->name == kOpponentPlayback) {
                // The playback is found by its registered class name, which keeps this code free
                // of its header. Enabling it is all that happens here; the playback itself has to
                // start BossCounter.
                c->SetEnabled(true);
                found = true;
            }
    if (!found) Warn("opponent playback on the boss panel");
    BossCollectShow();
}

void Level::BonusShow() {
    Hide();
    Show(m_system.bonusGO, true);
}

void Level::BossCollectShow() {
    // Both racers take the points in one shared order.
    const int n = m_system.bossCountRt + m_system.bossCountEnemy;
    // With 3 points for the player and 2 for the opponent, entry 5 is next. Nothing is hidden
    // here, so a point already taken has to be switched off by someone else. Once all are taken no
    // entry is shown, but the score texts are still brought up to date.
    if (n < static_cast<int>(m_system.collectGO.size())) Show(At(m_system.collectGO, n), true);
    UIManager* ui = UIManager::_instance;
    if (!ui) return Warn("screen manager");
    Write(ui->ScoreMe, PrefManager::GetPlayerName() + " : " + std::to_string(m_system.bossCountRt));
    Write(ui->ScoreEnemy, "ENEMY : " + std::to_string(m_system.bossCountEnemy));
}

void Level::OpenJumper() {
    if (UIManager* ui = UIManager::_instance) Show(ui->watchJump, true);
}

void Level::OpenCave() {
    if (UIManager* ui = UIManager::_instance) Show(ui->watchCave, true);
}

// ---- every frame ----

void Level::OnFrame() {
    if (m_system.flip) UpdateFlip();
    if (m_system.comboflip) UpdateComboFlip();
    float y = 0;
    // The height is looked up only when an objective needs it, and y means something only while
    // hasFigure is true. Without a live figure both height objectives skip the frame and leave the
    // bar alone.
    const bool hasFigure = (m_system.highest || m_system.jump) && HipsHeight(y);
    if (m_system.highest && hasFigure) UpdateHighest(y);
    if (m_system.jump && hasFigure) UpdateJump(y);
    if (m_system.motion) {
        ShowPanel(kPanelMotion);
        // Each write replaces the bar instead of adding to it. With flips at 10 of 10 and targets
        // at 1 of 4, the bar ends the frame at 0.25 and the level goes on.
        SetBar(static_cast<float>(m_system.motionCountRt) / static_cast<float>(m_system.motionCount));
    }
    if (m_system.collect) {
        ShowPanel(kPanelCollect);
        SetBar(static_cast<float>(m_system.collectCountRt) / static_cast<float>(m_system.collectCount));
    }
    if (m_system.bonus) ShowPanel(kPanelBonus);
    if (m_system.boss) ShowPanel(kPanelBoss);
    // The check comes last so that it sees the final value of the frame and not one that a later
    // objective still overwrites.
    CheckComplete();
}

void Level::UpdateFlip() {
    GameManager* gm = GameManager::_instance;
    if (!gm) return Warn("flow controller");
    flipCountRt = Truncated(gm->Score);
    ShowPanel(kPanelFlip);
    UIManager* ui = UIManager::_instance;
    if (ui) Write(ui->flipNameText, "FLIP");
    Write(m_system.flipCountTextRT, std::to_string(m_system.flipcount));
    if (flipCountRt > m_system.flipcount) {
        // The display stops at the goal.
        Write(m_system.flipCountText, std::to_string(m_system.flipcount));
    } else {
        Write(m_system.flipCountText, std::to_string(flipCountRt));
        RestartTween(m_system.flipCountText);
    }
    // Stage stretches the way to a full bar. With a goal of 10 and Stage 2, 5 flips give 5 / 10 /
    // 2 = 0.25 and 10 flips give 0.5, so 20 flips are needed, although the text stops at 10.
    SetBar(static_cast<float>(flipCountRt) / static_cast<float>(m_system.flipcount) /
           static_cast<float>(m_system.Stage));
}

void Level::UpdateComboFlip() {
    GameManager* gm = GameManager::_instance;
    if (!gm) return Warn("flow controller");
    // The same counter field serves both flip objectives; when both flags are set, the combo value
    // is the one left after the frame.
    flipCountRt = Truncated(gm->ScoreCombo);
    ShowPanel(kPanelFlip);
    UIManager* ui = UIManager::_instance;
    if (ui) Write(ui->flipNameText, "COMBO FLIP");
    Write(m_system.flipCountText, std::to_string(flipCountRt));
    if (flipCountRt <= m_system.comboflipcount) RestartTween(m_system.flipCountText);
    Write(m_system.flipCountTextRT, std::to_string(m_system.comboflipcount));
    SetBar(static_cast<float>(flipCountRt) / static_cast<float>(m_system.comboflipcount) /
           static_cast<float>(m_system.Stage));
}

void Level::UpdateHighest(float y) {
    // The flag is never cleared, so a single dip below 0 opens sampling for the rest of the level.
    // Until then a high starting position cannot win.
    if (y < 0) oncehighest = true;
    ShowPanel(kPanelHighest);
    PlaceMarker(m_system.highYourPosY, y);
    PlaceMarker(m_system.highestBar, m_system.highestCount);
    if (UIManager* ui = UIManager::_instance) {
        Write(ui->jumpHighMeter, std::to_string(Truncated(m_system.highestCount * kMeterTextScale)));
        Write(ui->JumpYourMeter, std::to_string(Truncated(y * kMeterTextScale)));
    }
    // The sample is the current height, taken only once the figure has dipped into the net,
    // so the bar fills on the frame after a sample above the goal.
    if (highestCountRt > m_system.highestCount) {
        // A sample above the goal is no longer overwritten, because sampling happens only in the
        // other branch. The bar therefore stays full while the figure falls again, and a height
        // reached before completion is armed still wins afterwards.
        SetBar(1);
    } else {
        SetBar(0);
        if (oncehighest) highestCountRt = y;
    }
}

void Level::UpdateJump(float y) {
    ShowPanel(kPanelJump);
    UIManager* ui = UIManager::_instance;
    if (ui) {
        Write(ui->jumpCountText, std::to_string(m_system.jumpCount) + "x");
        Write(ui->jumpCountTextRT, std::to_string(m_system.jumpCountRt) + "x");
    }
    // The count rises further down, after the texts are written, so a new bounce reaches the
    // display one frame later.
    if (m_system.jumpCountRt != tempjumpRT) {
        tempjumpRT = m_system.jumpCountRt;
        // Replays the counter's entrance.
        if (ui) Show(ui->jumpCountTextRT, true);
    }
    // One bounce per dip into the net, however long the hips stay below 0.
    if (y < 0 && m_system.jumpOnce) {
        // Clearing the flag makes the count wait for a rise above 0. Hips at exactly 0 neither
        // count nor re-arm, so resting on the line adds nothing.
        m_system.jumpOnce = false;
        m_system.jumpCountRt += 1;
    }
    if (y > 0) {
        m_system.jumpOnce = true;
        // The bar is filled only on the way up: with a goal of 3, the third dip raises the count
        // to 3, and the level is won once the hips are above 0 again. There is no partial progress
        // on the bar for bounces.
        if (m_system.jumpCountRt >= m_system.jumpCount) SetBar(1);
    }
}

void Level::CheckComplete() {
    // Until completion is armed a full bar is ignored but not lost, since the test is repeated
    // every frame.
    if (won_ || !complete || Bar() < 1) return;
    // The win reaction has to come before Won, which disables the controller. Countdown wins call
    // Won directly and go without it.
    if (RagdollController* ragdoll = CharacterManager::LivePlayer()) ragdoll->RagdollWin();
    complete = false;
    Won();
}

void Level::Won() {
    // Set before anything else is called, so that a countdown still running sees the win when it
    // ends and stops there.
    won_ = true;
    if (GameManager* gm = GameManager::_instance)
        gm->win = true;
    else
        Warn("flow controller");
    if (RagdollController* ragdoll = CharacterManager::LivePlayer()) ragdoll->SetEnabled(false);
    if (LevelManager* levels = LevelManager::_instance)
        levels->LevelCompleted();
    else
        Warn("level sequence");
}

// ---- countdowns ----

Routine Level::BonusCounter() {
    while (m_system.bonusTime > 0) {
        // The step is taken before the wait, so a time of 30 shows 29 first and 0 for the last
        // second, and the round still lasts 30 s. A time of 2.5 takes three steps and ends at
        // -0.5.
        m_system.bonusTime -= 1;
        if (UIManager* ui = UIManager::_instance) {
            Write(ui->m_BonusTimerText, "Time : " + std::to_string(Truncated(m_system.bonusTime)));
            if (ui->bonusTimerIm) ui->bonusTimerIm->SetFillAmount(m_system.bonusTime / kBonusTimerFull);
        }
        co_await WaitGameSeconds(kCountdownStep);
    }
    // A level already won by its bar is not won a second time.
    if (won_) co_return;
    // A bonus round with a goal of its own is a race against the clock: time up with the goal
    // unmet ends the attempt. A plain bonus round is won by lasting.
    if (HasGoal() && Bar() < 1)
        TimeUp();
    else
        Won();
}

bool Level::HasGoal() const {
    const M_System& m = m_system;
    return m.flip || m.comboflip || m.highest || m.jump || m.motion || m.collect;
}

void Level::TimeUp() {
    timedOut_ = true;
    // OnFrame keeps running after the loss, so completion is disarmed here; otherwise a bar filled
    // on a later frame would still win the level.
    complete = false;
    if (EventVariables* events = EventVariables::_instance)
        events->LevelFail(TimeRecorder::_instance ? TimeRecorder::_instance->timer : 0.0f);
    // The attempt is over as after a fall: the figure lets go, the finish score comes up on the
    // lost panel, and Retry plays the level again from a fresh scene.
    if (RagdollController* ragdoll = CharacterManager::LivePlayer()) {
        ragdoll->RagdollFree();
        // The figure is released and marked dead while its controller is still enabled; disabling
        // comes last.
        ragdoll->dead = true;
        ragdoll->SetEnabled(false);
    }
    if (GameManager* gm = GameManager::_instance)
        gm->Finish();
    else
        Warn("flow controller");
    if (UIManager* ui = UIManager::_instance; ui && ui->lostPanel) ui->lostPanel->SetActive(true);
}

Routine Level::BossCounter() {
    while (m_system.bossTime > 0) {
        // The time lives in the shared field and not in the routine, so two copies running at once
        // would take 2 seconds off per second. As in the bonus round, the step comes before the
        // wait.
        m_system.bossTime -= 1;
        if (UIManager* ui = UIManager::_instance)
            Write(ui->m_BossTimerText, "Time : " + std::to_string(Truncated(m_system.bossTime)));
        co_await WaitGameSeconds(kCountdownStep);
    }
    if (won_) co_return;
    // The race goes to whoever took more of the shared points: a draw, or a figure left to
    // bounce while the opponent collects, loses it when the clock runs out.
    if (m_system.bossCountRt > m_system.bossCountEnemy)
        Won();
    else
        TimeUp();
}

// ---- helpers ----

bool Level::HipsHeight(float& y) const {
    RagdollController* ragdoll = CharacterManager::LivePlayer();
    // On false y keeps the caller's value, so it must not be used without checking the result.
    if (!ragdoll || !ragdoll->m_Hips) return false;
    y = ragdoll->m_Hips->Position().y;
    return true;
}

void Level::ShowPanel(int index) {
    UIManager* ui = UIManager::_instance;
    // These warnings sit in code that runs every frame, which is why Warn reports a given piece
    // only once.
    if (!ui) return Warn("screen manager");
    Object* panel = At(ui->panels, index);
    if (!panel) return Warn("HUD panel " + std::to_string(index));
    // Several objectives may show their panels side by side, so the others stay as they are.
    panel->SetActive(true);
}

void Level::SetBar(float fill) {
    // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would
    // pass it through, and a NaN bar is never below 1, which CheckComplete would take for a win.
    fill_ = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    if (UIManager* ui = UIManager::_instance; ui && ui->bar) ui->bar->SetFillAmount(fill_);
}

float Level::Bar() const {
    // The image is the first source, so a fill written to it from elsewhere also counts towards
    // the win. The kept copy serves only scenes without a bar, where objectives can still
    // complete.
    if (UIManager* ui = UIManager::_instance; ui && ui->bar) return ui->bar->FillAmount();
    return fill_;
}

void Level::Warn(const std::string& what) {
    Log::WarnOnce("Level ", GetObject().Name(), ": no ", what, "; skipped");
}

}  // namespace ss
