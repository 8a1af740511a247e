#include "app/level_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/field/Dieball.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/opponents/RemoteAI.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/sdk/sdk_overlay.h"
#include "platform/sdk/test_ad_screen.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

constexpr const char* kPlay = "Canvas/MainPanel/Play";
constexpr const char* kRestart = "Canvas/LostPanel/Card/Restart";
constexpr const char* kNext = "Canvas/FinalPanel/Card/Next";

// Canvas units (1080 x 1920, origin top left): where the thumb rests on the touch surface.
constexpr Vec2 kThumb{540, 1300};
constexpr float kHalfWidth = 540;

constexpr float kLeftTheBed = 0.6f;   // hips height at which a rising figure is in the air
constexpr float kLetGoHeight = 1.3f;  // a falling figure lets go of its spin below this
constexpr float kComboLetGo = 0.7f;   // combos keep spinning closer to the bed
constexpr float kCentreTolerance = 0.5f;
constexpr float kFarOff = 1.0f;        // this far from the target the figure is steered whenever it can
constexpr float kSteerGain = 420;      // drag pixels per unit of distance from the target
constexpr float kRaceSteerGain = 600;  // a race for the shared points steers harder
constexpr float kSteerDamping = 160;   // drag pixels per unit of speed along the bed

// Game time a level may take after its win before its final panel's Next can be pressed
// (confetti wait, the five-fold reveal, a gift offer's countdown).
constexpr double kLeaveSeconds = 30;

bool Active(const Object* o) { return o && o->ActiveInHierarchy(); }

std::string Goal(const char* name, double count) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %g", name, count);
    return buf;
}

}  // namespace

std::string LevelBot::Objective(const Level& level) {
    const Level::M_System& m = level.m_system;
    std::vector<std::string> goals;
    if (m.flip)
        goals.push_back(Goal("flip", m.flipcount) + (m.Stage > 1 ? " x" + std::to_string(m.Stage) : ""));
    if (m.comboflip)
        goals.push_back(Goal("combo", m.comboflipcount) +
                        (m.Stage > 1 ? " x" + std::to_string(m.Stage) : ""));
    if (m.highest) goals.push_back(Goal("height", m.highestCount));
    if (m.jump) goals.push_back(Goal("bounces", m.jumpCount));
    if (m.collect) goals.push_back(Goal("collect", m.collectCount));
    if (m.motion) goals.push_back(Goal("poses", m.motionCount));
    if (m.bonus) goals.push_back(Goal("bonus", m.bonusTime) + " s");
    if (m.boss) goals.push_back(Goal("boss", m.bossTime) + " s");
    std::string out;
    for (const std::string& g : goals) out += (out.empty() ? "" : " + ") + g;
    return out.empty() ? "none" : out;
}

// Read from the menu, before any level has started: a countdown counts its own goal down.
void LevelBot::ReadObjectives() {
    const LevelManager* levels = LevelManager::_instance;
    if (!levels) return;
    for (const Object* root : levels->m_Levels) {
        const Level* l = root ? root->GetComponent<Level>() : nullptr;
        objectives_.push_back(l ? Objective(*l) : "none");
    }
}

void LevelBot::Step() { world_.Frame(dt_); }

bool LevelBot::Showing(const std::string& path) const { return Active(world_.Find(path)); }

bool LevelBot::Click(const std::string& path) {
    Object* o = world_.Find(path);
    if (!Active(o)) return false;
    const Vec2 at = EventSystem::ScreenPointOf(*o);
    Input::QueuePointer(PointerPhase::Down, at);
    Step();
    Input::QueuePointer(PointerPhase::Up, at);
    Step();
    return true;
}

void LevelBot::Press(Vec2 at) {
    pressed_ = true;
    pressAt_ = at;
    Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(at));
}

void LevelBot::DragTo(Vec2 at) {
    if (!pressed_) return;
    Input::QueuePointer(PointerPhase::Drag, EventSystem::CanvasToScreen(at));
    pressAt_ = at;
}

void LevelBot::Release() {
    if (!pressed_) return;
    pressed_ = false;
    Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(pressAt_));
}

// An ad between levels covers the game; a player closes it.
bool LevelBot::CloseAd() {
    if (!SdkOverlay::Built()) return false;
    TestAdScreen& ad = SdkOverlay::AdScreen();
    if (!Active(&ad.GetObject()) || !Active(ad.closeButton)) return false;
    Click(ad.closeButton->Path());
    return true;
}

Vec3 LevelBot::Target(const Level& level) const {
    const Level::M_System& m = level.m_system;
    auto at = [](const std::vector<Object*>& list, int i) -> const Object* {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
    };
    const Object* next = nullptr;
    if (m.collect)
        next = at(m.collectGO, m.collectCountRt);
    else if (m.boss)  // the race's next shared point, whoever took the last one
        next = RacePoint(m);
    else if (m.motion) {
        next = at(m.motionGO, m.motionCountRt);
        // The spot's volume (its second child) is what the hips must enter.
        if (next && next->Children().size() > 1) next = next->Children()[1];
    }
    if (!Active(next)) return {0, 0, SafeLane(level)};
    return next->GetTransform().Position();
}

// The point a racer goes for: the one showing, unless the opponent is so much nearer to it that
// the bot had better wait under the one after it, as a player who knows the course would.
const Object* LevelBot::RacePoint(const Level::M_System& m) const {
    constexpr float kConcede = 1.2f;  // metres the opponent must be nearer along the bed
    const int n = m.bossCountRt + m.bossCountEnemy;
    auto at = [&](int i) -> const Object* {
        return i >= 0 && i < static_cast<int>(m.collectGO.size()) ? m.collectGO[static_cast<size_t>(i)]
                                                                  : nullptr;
    };
    const Object* showing = at(n);
    const RagdollController* me = CharacterManager::LivePlayer();
    const RemoteAI* remote = RemoteAI::_instance;
    const Transform* them = remote && remote->fillValue ? remote->transformObject : nullptr;
    if (!showing || !at(n + 1) || !me || !me->m_Hips || !them) return showing;
    const float star = showing->GetTransform().Position().z;
    const float mine = std::fabs(me->m_Hips->Position().z - star);
    const float theirs = std::fabs(them->Position().z - star);
    return mine - theirs > kConcede ? at(n + 1) : showing;
}

// Where to bounce when nothing calls the figure anywhere: the middle, unless a spiked ball
// sweeps over it; then the nearest lane its circle leaves clear, with a body's width to spare.
float LevelBot::SafeLane(const Level& level) const {
    constexpr float kBodyClearance = 1.7f;  // the ball's spikes and the figure's arms
    constexpr float kReach = 6.0f;          // hips plus arms at the top of a high bounce
    const float lanes[] = {0.0f, 1.6f, -1.6f, 2.0f, -2.0f, 2.4f, -2.4f, 2.8f, -2.8f};
    std::vector<std::pair<Vec3, float>> balls;  // sweep centre and radius
    // Only the level's own subtree: a walk over the whole world each frame cost the bot a tenth
    // of its time.
    for (const Dieball* ball : level.GetObject().GetComponentsInChildren<Dieball>()) {
        const Object& o = ball->GetObject();
        if (!o.ActiveInHierarchy() || !o.IsChildOf(level.GetObject()) || !o.Parent() || !o.Parent()->Parent())
            continue;
        const Vec3 hub = o.Parent()->GetTransform().Position();
        const float radius = (o.GetTransform().Position() - hub).Length();
        if (hub.y - radius < kReach) balls.push_back({hub, radius});
    }
    for (float z : lanes) {
        const bool clear = std::all_of(balls.begin(), balls.end(), [&](const auto& b) {
            return std::fabs(z - b.first.z) > b.second + kBodyClearance;
        });
        if (clear) return z;
    }
    return 0;
}

// One frame of play: hold while rising, let go before the landing, steer while holding.
void LevelBot::Drive(const Level& level, int levelIndex) {
    RagdollController* rc = CharacterManager::LivePlayer();
    if (!rc || !rc->m_Hips || rc->dead || rc->jumping) {
        Release();
        return;
    }
    if (levelIndex == 0) {
        // The tutorial's lesson: once it asks for the tap, hold and let the figure turn.
        const UIManager* ui = UIManager::_instance;
        if (!pressed_ && ui && Active(ui->TutTurn)) Press(kThumb);
        return;
    }
    const Level::M_System& m = level.m_system;
    const Vec3 p = rc->m_Hips->Position();
    const Vec3 v = rc->m_Hips->Velocity();
    const Vec3 target = Target(level);
    const float off = p.z - target.z;
    // Height comes from good landings after a turn, so height levels spin too.
    const bool spins = m.flip || m.comboflip || m.highest;
    const bool offTarget = std::fabs(off) > kCentreTolerance;

    // Each retry after a death takes off a little later, so it does not repeat the fall.
    const float takeOff = kLeftTheBed + 0.25f * static_cast<float>(retry_ % 4);
    if (p.y < kLeftTheBed) heldThisBounce_ = false;
    const bool rising = v.y > 0 && p.y > takeOff;
    // Under a spiked ball, far from the lane it leaves clear, the figure is steered at once, even
    // on the way down.
    const bool farOff = target.y == 0 && target.z != 0 && std::fabs(off) > kFarOff;
    // A race is for the points alone: its holds only steer, so the figure keeps its feet.
    const bool wantsHold = m.boss ? offTarget : (spins || offTarget || target.y > 0);
    if (!pressed_ && ((rising && !heldThisBounce_ && wantsHold) || farOff)) {
        heldThisBounce_ = true;
        Press(kThumb);
    }
    if (!pressed_) return;
    if (v.y < 0 && p.y < (m.comboflip ? kComboLetGo : kLetGoHeight) && !farOff) {
        Release();
        return;
    }
    // A drag to the right pushes the figure towards -z, harder the further the finger went.
    const float dx = std::clamp((m.boss ? kRaceSteerGain : kSteerGain) * off + kSteerDamping * v.z,
                                -kHalfWidth, kHalfWidth);
    DragTo({kThumb.x + dx, kThumb.y});
}

BotLevelResult LevelBot::PlayStoredLevel() {
    BotLevelResult r;
    r.level = PrefManager::GetLevel();
    pressed_ = false;
    heldThisBounce_ = false;
    retry_ = 0;
    if (r.level >= 0 && r.level < static_cast<int>(objectives_.size()))
        r.objective = objectives_[static_cast<size_t>(r.level)];
    double played = 0;
    int deathLoad = -1;  // the scene load in which the last death was counted
    // Real frames are bounded too: photo stops and pauses hold game time still.
    const int frameBudget = static_cast<int>(limit_ / dt_) * 4;
    for (int frame = 0; frame < frameBudget && played < limit_; ++frame) {
        if (CloseAd()) continue;
        GameManager* gm = GameManager::_instance;
        UIManager* ui = UIManager::_instance;
        LevelManager* levels = LevelManager::_instance;
        if (!gm || !ui || !levels) {
            Step();
            continue;
        }
        if (const Level* level = Level::Current(); level && level->m_system.boss)
            r.points = std::to_string(level->m_system.bossCountRt) + " : " +
                       std::to_string(level->m_system.bossCountEnemy);
        if (gm->win) {
            r.won = true;
            r.flips = static_cast<int>(gm->Score);
            break;
        }
        RagdollController* live = CharacterManager::LivePlayer();
        // One figure dies at most once; a restart reloads the scene for the next.
        if (live && live->dead && world_.SceneLoads() != deathLoad) {
            deathLoad = world_.SceneLoads();
            ++r.deaths;
            retry_ = r.deaths;
        }
        if (Active(ui->lostPanel)) {
            Release();
            Click(kRestart);
            continue;
        }
        if (Showing("Canvas/MainPanel") && Showing(kPlay) && !Active(ui->m_GamePanel)) {
            Click(kPlay);
            continue;
        }
        const Level* level = Level::Current();
        if (level) Drive(*level, levels->m_LevelId);
        Step();
        played += Time::DeltaTime();
    }
    Release();
    r.gameSeconds = played;
    if (r.won)
        LeaveWonLevel(r.level);
    else
        SkipLevel(r.level);
    return r;
}

void LevelBot::LeaveWonLevel(int levelIndex) {
    const int frames = static_cast<int>(kLeaveSeconds / dt_);
    for (int i = 0; i < frames; ++i) {
        if (CloseAd()) continue;
        const UIManager* ui = UIManager::_instance;
        if (ui && !Active(ui->giftPanel) && Showing(kNext)) {
            Click(kNext);
            // The reload happens at the end of a frame; one more lands on the new scene.
            Step();
            return;
        }
        Step();
    }
    SkipLevel(levelIndex);
}

void LevelBot::SkipLevel(int levelIndex) {
    const LevelManager* levels = LevelManager::_instance;
    const int count = levels ? static_cast<int>(levels->m_Levels.size()) : 1;
    PrefManager::SetLevel((levelIndex + 1) % std::max(1, count));
    GameManager::resGame = false;
    Time::SetTimeScale(1);
    world_.LoadScene(0);
    Step();
}

std::string LevelBot::Table(const std::vector<BotLevelResult>& results) {
    std::string out =
        "| level | objective | won | game s | flips | deaths | points |\n|---|---|---|---|---|---|---|\n";
    int won = 0;
    double seconds = 0;
    char row[256];
    for (const BotLevelResult& r : results) {
        std::snprintf(row, sizeof row, "| %d | %s | %s | %.1f | %d | %d | %s |\n", r.level,
                      r.objective.c_str(), r.won ? "yes" : "NO", r.gameSeconds, r.flips, r.deaths,
                      r.points.c_str());
        out += row;
        won += r.won;
        seconds += r.gameSeconds;
    }
    std::snprintf(row, sizeof row, "won %d of %zu levels in %.1f s of game time\n", won, results.size(),
                  seconds);
    return out + row;
}

}  // namespace ss
