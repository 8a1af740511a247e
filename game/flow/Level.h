#pragma once
// The objectives of one level, on its level root. While the root is active it turns the flip
// counts, the hips height, the bounces and the collectibles and pose targets touched into the
// HUD's progress bar and counters, shows the level's objects one at a time, offers the two gift
// buttons after a while and wins the level once the bar is full (bonus and boss levels: once
// their countdown ends). It loses a level only when a bonus round with a goal of its own runs
// out of time; otherwise losing is the figure's death.
//
// Several objective flags may be set at once; each frame they write the bar in a fixed order
// (flip, combo flip, height, bounces, pose targets, collect), so the last set one decides.
// Heights are the live figure's hips world y. Countdowns and delayed calls run in game time, so
// a time scale of 0 pauses them. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

namespace ss {

class Image;
class Object;
class Text;

class Level : public Behaviour {
 public:
    // The objectives and their counters, set in scene data except where a writer is named.
    struct M_System {
        int Stage = 1;  // divides the flip and combo-flip progress
        Text* collectCountText = nullptr;
        Text* flipCountText = nullptr;    // the running flip count
        Text* flipCountTextRT = nullptr;  // the flip goal
        Text* motionText = nullptr;
        Text* highMeterText = nullptr;
        Text* bonusText = nullptr;
        Text* BossText = nullptr;

        bool collect = false;  // touch the collectibles one after another
        int collectCount = 0;
        int collectCountRt = 0;          // raised by the collectibles; reset at start
        std::vector<Object*> collectGO;  // in order; boss levels race for the same ones

        bool motion = false;  // reach the pose targets one after another
        int motionCount = 0;
        int motionCountRt = 0;  // raised by the pose targets; reset at start
        std::vector<Object*> motionGO;

        bool jump = false;  // count bounces
        int jumpCount = 0;
        int jumpCountRt = 0;
        bool jumpOnce = false;  // the hips were above 0 since the last bounce counted

        bool flip = false;  // flips of this play
        int flipcount = 0;
        bool comboflip = false;  // flips within one hold
        int comboflipcount = 0;

        bool highest = false;           // get the hips above a height
        float highestCount = 0;         // world units
        Image* highestBar = nullptr;    // goal marker; the screen manager's highGoal at start
        Image* highYourPosY = nullptr;  // player marker; the screen manager's yourHigh at start
        Image* highestBarLimit = nullptr;

        bool bonus = false;   // survive a countdown (with another goal: meet it in time); deaths are ignored
        float bonusTime = 0;  // seconds, counted down in steps of 1
        Object* bonusGO = nullptr;
        std::vector<Object*> bonusTR;

        bool boss = false;  // race the recorded opponent until a countdown ends
        float bossTime = 0;
        std::vector<Object*> bossGO;
        int bossCountRt = 0;     // points taken by the player
        int bossCountEnemy = 0;  // points taken by the opponent

        static void Reflect(RecordFields<M_System>& r);
    };

    int StageCount = 0;  // kept for the scene; nothing reads it
    int comboCount = 0;  // kept for the scene; nothing reads it
    M_System m_system;
    int flipCountRt = 0;       // the count compared with the flip or combo-flip goal
    float highestCountRt = 0;  // the last sampled hips height of the height objective

    // The level the sequence has current (its root's Level), or null in a scene without levels.
    static Level* Current();

    // Shows the next collectible (nothing once all are taken); also hides the gift buttons.
    void CollectShow();
    // Shows the next pose target; nothing changes once all are reached.
    void MotionShow();
    // Shows the next shared point of the boss race and updates both score texts.
    void BossCollectShow();
    void BossShow();
    void BonusShow();
    // The boss countdown, one step per second of game time; the caller (the opponent playback,
    // once its figure is ready) starts it. When it ends the level is won if the player has taken
    // more of the shared points than the opponent, and lost as a timed-out attempt otherwise.
    Routine BossCounter();
    void OpenJumper();
    void OpenCave();
    // Arms completion (delayed call, 0.5 s after start).
    void CompleteFalser();
    // The first objects and the gift button timers (delayed call, 0.1 s after start).
    void ShowObjects();
    // Hides the gift buttons and every collectible, pose target, bonus and boss object.
    void Hide();

    bool CompletionArmed() const { return complete; }
    // A bonus round with a goal of its own ran out of time before the goal was met.
    bool TimedOut() const { return timedOut_; }

    void OnStart() override;
    void OnFrame() override;
    void CheckData(DataCheck& check) const override;

 private:
    Routine BonusCounter();
    void UpdateFlip();
    void UpdateComboFlip();
    void UpdateHighest(float y);
    void UpdateJump(float y);
    void CheckComplete();
    // Sets win, disables the live figure's controller and tells the sequence.
    void Won();
    // Any objective besides the countdowns.
    bool HasGoal() const;
    // The countdown of a bonus round with a goal ended first: the attempt is lost.
    void TimeUp();
    // The live figure's hips height, or false while there is none.
    bool HipsHeight(float& y) const;
    void ShowPanel(int index);
    void SetBar(float fill);
    float Bar() const;
    // Names a missing piece once per level.
    void Warn(const std::string& what);

    bool oncehighest = false;  // the hips have been below 0 since the level started
    int tempjumpRT = 0;        // the bounce count last shown
    bool complete = false;     // completion is armed
    bool won_ = false;         // the level was won: by the bar or by a countdown, only once
    bool timedOut_ = false;    // the clock ended the attempt: a timed goal unmet, a race not led
    float fill_ = 0;           // the bar's fill, kept here too for a scene without a bar
};

}  // namespace ss
