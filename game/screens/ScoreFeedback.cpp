/*
 * Turns changes in the game's counters into popups, callouts, sparks, sounds, camera shakes and
 * buzzes. After each frame the current figure and level are compared with the remembered ones; a
 * change of either copies the present counts as a baseline. Watch then compares the counts with
 * that baseline, fires an effect for what grew and stores the new values, so an event is reported
 * once. Popups and callouts share one list, which Animate ages last, even when there is no figure
 * to watch.
 */
#include "game/screens/ScoreFeedback.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/camera/CanvasProjection.h"
#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/screens/GameSettings.h"
#include "game/screens/UIManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene/camera_component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_alpha.h"

namespace ss {

namespace {
constexpr float kCanvasWidth = CanvasProjection::kCanvasWidth;
constexpr float kCanvasHeight = CanvasProjection::kCanvasHeight;
// Popups stay inside the play area: clear of the HUD strip at the top and of the screen's edges.
constexpr float kEdge = 90;
// This limit and the next are measured down from the top of the canvas; Spawn converts them to a
// height from the bottom.
constexpr float kBelowHud = 420;
constexpr float kAboveBottom = 1760;
constexpr float kOverHead = 1.0f;   // metres above the hips where a flip's popup starts
constexpr float kPopScale = 1.35f;  // a popup starts this big and settles in its first moment
constexpr float kPopSeconds = 0.12f;

const ScoreFeedback* g_feedback = nullptr;  // for the report

// How many popups are up, in the headless report.
[[maybe_unused]] const bool kFeedbackSection = [] {
    // The callback looks at g_feedback when it runs, not when it is added, so it reports 0 before
    // creation and after destruction.
    ReportSections::Add("feedback", [](nlohmann::json& out) {
        out = {{"popups", g_feedback ? g_feedback->LivePopups() : 0}};
    });
    // The value itself is not needed; the constant exists so that its initialiser adds the
    // section.
    return true;
}();

bool Landing(Status s) {
    return s == Status::coll_foot || s == Status::coll_back || s == Status::coll_face ||
           s == Status::coll_head;
}

// Fast at first, then slowing: t = 0.5 gives 1 - 0.125 = 0.875 of the way. Input outside 0 to 1 is
// clamped, so the result stays in that range too.
float EaseOut(float t) {
    const float u = 1 - std::clamp(t, 0.0f, 1.0f);
    return 1 - u * u * u;
}
}  // namespace

SS_REGISTER(ScoreFeedback, Behaviour) {
    c.Field("popupPrefab", &ScoreFeedback::popupPrefab);
    c.Field("calloutPrefab", &ScoreFeedback::calloutPrefab);
    c.Field("burstPrefab", &ScoreFeedback::burstPrefab);
    c.Field("sounds", &ScoreFeedback::sounds);
    c.Field("rig", &ScoreFeedback::rig);
    c.Field("flipText", &ScoreFeedback::flipText);
    c.Field("pickupText", &ScoreFeedback::pickupText);
    c.Field("comboCallouts", &ScoreFeedback::comboCallouts);
    c.Field("comboMore", &ScoreFeedback::comboMore);
    c.Field("landingCallout", &ScoreFeedback::landingCallout);
    c.Field("bigLandingCallout", &ScoreFeedback::bigLandingCallout);
    c.Field("winCallout", &ScoreFeedback::winCallout);
    c.Field("flipColor", &ScoreFeedback::flipColor);
    c.Field("pickupColor", &ScoreFeedback::pickupColor);
    c.Field("bounceColor", &ScoreFeedback::bounceColor);
    c.Field("comboColor", &ScoreFeedback::comboColor);
    c.Field("landingColor", &ScoreFeedback::landingColor);
    c.Field("coinClip", &ScoreFeedback::coinClip);
    c.Field("pickupClip", &ScoreFeedback::pickupClip);
    c.Field("photoClip", &ScoreFeedback::photoClip);
    c.Field("winClip", &ScoreFeedback::winClip);
    c.Field("loseClip", &ScoreFeedback::loseClip);
    c.Field("tickClip", &ScoreFeedback::tickClip);
    c.Field("coinBumpTween", &ScoreFeedback::coinBumpTween);
    c.Field("popupSeconds", &ScoreFeedback::popupSeconds);
    c.Field("popupRise", &ScoreFeedback::popupRise);
    c.Field("calloutSeconds", &ScoreFeedback::calloutSeconds);
    c.Field("calloutRise", &ScoreFeedback::calloutRise);
    c.Field("calloutAt", &ScoreFeedback::calloutAt);
    c.Field("burstSeconds", &ScoreFeedback::burstSeconds);
    c.Field("hardLandingSpeed", &ScoreFeedback::hardLandingSpeed);
    c.Field("landingShake", &ScoreFeedback::landingShake);
    c.Field("winShake", &ScoreFeedback::winShake);
    c.Field("fallShake", &ScoreFeedback::fallShake);
    c.Field("comboPulse", &ScoreFeedback::comboPulse);
    c.Field("boostPulse", &ScoreFeedback::boostPulse);
    c.Field("landingBuzz", &ScoreFeedback::landingBuzz);
    c.Field("winBuzz", &ScoreFeedback::winBuzz);
    c.Field("fallBuzz", &ScoreFeedback::fallBuzz);
    c.Field("countdownTicks", &ScoreFeedback::countdownTicks);
}

MainCamera* ScoreFeedback::Rig() const { return rig ? rig : MainCamera::_instance; }

void ScoreFeedback::OnCreate() { g_feedback = this; }

void ScoreFeedback::OnDestroy() {
    if (g_feedback == this) g_feedback = nullptr;
}

void ScoreFeedback::OnAfterFrame() {
    RagdollController* figure = CharacterManager::LivePlayer();
    const Level* level = Level::Current();
    // A hidden level counts as none, so showing it again is a change of level and takes a new
    // baseline.
    if (level && !level->GetObject().ActiveInHierarchy()) level = nullptr;
    // A new figure (a start, a restart, a boss respawn) or a new level starts the counts afresh,
    // without a popup for what it already had.
    if (figure != figure_ || level != level_) Rebase(figure, level);
    // Rebase has to come first: Watch would otherwise compare the new figure's or level's counts
    // with those of the old one.
    if (figure && figure->m_Hips) Watch(figure, level);
    Animate();
}

void ScoreFeedback::Rebase(RagdollController* figure, const Level* level) {
    figure_ = figure;
    level_ = level;
    GameManager* gm = GameManager::_instance;
    score_ = gm ? Truncated(gm->Score) : 0;
    combo_ = gm ? Truncated(gm->ScoreCombo) : 0;
    flipsAtLanding_ = score_;
    collect_ = level ? level->m_system.collectCountRt : 0;
    boss_ = level ? level->m_system.bossCountRt : 0;
    bounces_ = level ? level->m_system.jumpCountRt : 0;
    // -1 means no reading yet, which keeps the first countdown value from ticking.
    bonusSeconds_ = bossSeconds_ = -1;
    fallSpeed_ = 0;
    // Starting as landed means a figure that begins on the ground sets off no landing effects; it
    // must first be seen off the ground.
    landed_ = true;
    win_ = gm && gm->win;
    dead_ = figure && figure->dead;
    UIManager* ui = UIManager::_instance;
    photo_ = ui && ui->photo && ui->photo->ActiveInHierarchy();
}

void ScoreFeedback::Watch(RagdollController* figure, const Level* level) {
    GameManager* gm = GameManager::_instance;
    const Vec3 hips = figure->m_Hips->Position();

    // Flips: each one paid its coins the moment it was counted.
    const int score = gm ? Truncated(gm->Score) : score_;
    if (score > score_) {
        // One popup for each flip gained: a score going from 3 to 5 makes two, while the sound and
        // the coin bump below happen once.
        for (int i = score_; i < score; ++i) PopupAt(hips + Vec3{0, kOverHead, 0}, flipText, flipColor);
        Play(coinClip);
        if (!coinBumpTween.empty()) Tween::RestartById(coinBumpTween);
    }
    // Stored even when the score went down, so a reset is followed silently and later gains count
    // from the lower value.
    score_ = score;

    // Combo steps: the flips of the hold so far.
    const int combo = gm ? Truncated(gm->ScoreCombo) : combo_;
    if (combo > combo_ && combo >= 2) {
        // The listed words start at a combo of 2. With three of them, combos 2 to 4 use entries 0
        // to 2, and a combo of 5 shows "5" followed by comboMore.
        const size_t step = static_cast<size_t>(combo - 2);
        Callout(step < comboCallouts.size() ? comboCallouts[step] : std::to_string(combo) + comboMore,
                comboColor);
        PulseView(comboPulse);
    }
    combo_ = combo;

    // Landings: hard ones shake the view; a foot landing after a flip earns a word.
    const float vy = figure->m_Hips->Velocity().y;
    const bool landing = Landing(figure->m_Status);
    if (!landing) {
        // Keeps the greatest downward speed seen off the ground, since the landing frame's own
        // velocity may already have been changed by the contact. Rising gives a negative -vy and
        // leaves the value alone.
        fallSpeed_ = std::max(fallSpeed_, -vy);
        landed_ = false;
    } else if (!landed_) {
        landed_ = true;
        // On a won attempt the landing stays quiet, so its callout does not compete with the win
        // effects further down.
        const bool won = gm && gm->win;
        if (!won && (fallSpeed_ >= hardLandingSpeed || figure->m_Status == Status::coll_head)) {
            ShakeView(landingShake);
            GameSettings::Buzz(landingBuzz);
        }
        // Flips gained since the previous landing: a score of 4 then and 6 now gives 2, which
        // earns the bigger callout.
        const int flips = score - flipsAtLanding_;
        if (!won && figure->m_Status == Status::coll_foot && flips > 0) {
            Callout(flips >= 2 ? bigLandingCallout : landingCallout, landingColor);
            PulseView(boostPulse);
        }
        // Both values restart on any kind of landing, so flips that ended on the back are not
        // credited to a later foot landing.
        flipsAtLanding_ = score;
        fallSpeed_ = 0;
    }

    if (level) {
        const Level::M_System& m = level->m_system;
        // Stars and boss points: sparks where the one just taken was.
        auto pickups = [&](int now, int& last, const std::vector<Object*>& objects, int firstIndex) {
            if (now > last) {
                for (int i = last; i < now; ++i) {
                    // Counts from last up to now - 1 are the newly taken objects. For boss points,
                    // an opponent's count of 3 and a player going from 1 to 2 give index 3 + 1 =
                    // 4. An index outside the list, or an empty slot, leaves the effect at the
                    // hips.
                    const int index = firstIndex + i;
                    Vec3 at = hips;
                    if (index >= 0 && index < static_cast<int>(objects.size()) &&
                        objects[static_cast<size_t>(index)])
                        at = objects[static_cast<size_t>(index)]->GetTransform().Position();
                    Burst(at);
                    PopupAt(at, pickupText, pickupColor);
                }
                Play(pickupClip);
            }
            last = now;
        };
        pickups(m.collectCountRt, collect_, m.collectGO, 0);
        // Boss points are taken in one shared order: the player's next is after the opponent's.
        pickups(m.bossCountRt, boss_, m.collectGO, m.bossCountEnemy);

        if (m.jump && m.jumpCountRt > bounces_ && m.jumpCountRt <= m.jumpCount)
            PopupAt(hips + Vec3{0, -0.4f, 0}, pickupText, bounceColor);
        // Updated whether or not a popup appeared, so bounces beyond the limit or outside a jump
        // level are not reported later.
        bounces_ = m.jumpCountRt;

        // The last seconds of a countdown tick away.
        auto tick = [&](bool on, float seconds, int& last) {
            const int whole = Truncated(seconds);
            // Ticks when the whole second drops: 3.1 to 2.9 goes from 3 to 2 and sounds if
            // countdownTicks is at least 3. With exactly 3, the ticks fall on reaching 2, 1 and 0.
            if (on && last >= 0 && whole < last && whole >= 0 && whole < countdownTicks) Play(tickClip);
            // Recorded while the countdown is off as well, so switching it on compares with the
            // latest reading.
            last = whole;
        };
        tick(m.bonus, m.bonusTime, bonusSeconds_);
        tick(m.boss, m.bossTime, bossSeconds_);
    }

    // The photo of a pose target.
    UIManager* ui = UIManager::_instance;
    const bool photo = ui && ui->photo && ui->photo->ActiveInHierarchy();
    // Reacts only to the change from hidden to shown; a photo that stays up does not repeat the
    // sound.
    if (photo && !photo_) {
        Play(photoClip);
        GameSettings::Buzz(landingBuzz);
    }
    photo_ = photo;

    // The end of the attempt, either way.
    const bool win = gm && gm->win;
    if (win && !win_) {
        Play(winClip);
        Callout(winCallout, flipColor);
        ShakeView(winShake);
        GameSettings::Buzz(winBuzz);
    }
    win_ = win;
    if (figure->dead && !dead_) {
        Play(loseClip);
        ShakeView(fallShake);
        GameSettings::Buzz(fallBuzz);
    }
    dead_ = figure->dead;
}

void ScoreFeedback::PopupAt(Vec3 world, const std::string& text, Color color) {
    MainCamera* cam = Rig();
    // The canvas centre is the fallback when there is no camera to project with.
    Vec2 at{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
    if (cam && cam->m_MainCamera) CanvasProjection(*cam->m_MainCamera).ToCanvas(world, at);
    // A second popup in the same frame sits a little apart rather than on top of the first.
    for (const Popup& p : live_)
        if (p.age == 0) at.x += 70;
    // Clamping follows the sideways shift, so shifted popups also stay on the canvas; close to the
    // right edge they may therefore still overlap.
    at.x = std::clamp(at.x, kEdge, kCanvasWidth - kEdge);
    at.y = std::clamp(at.y, kBelowHud, kAboveBottom);
    Spawn(popupPrefab, at, text, color, popupSeconds, popupRise);
}

void ScoreFeedback::Callout(const std::string& text, Color color) {
    // One callout at a time: a new one replaces the one still up.
    std::erase_if(live_, [&](Popup& p) {
        Object* o = p.object.Get();
        // An entry whose object is already gone is left for Animate to remove.
        if (!o || !p.callout) return false;
        GetWorld().Destroy(*o);
        return true;
    });
    Spawn(calloutPrefab ? calloutPrefab : popupPrefab, calloutAt, text, color, calloutSeconds, calloutRise);
    // Spawn appends to the list, so the last entry is the callout just made; without a prefab to
    // copy, the list may be empty.
    if (!live_.empty()) live_.back().callout = true;
}

void ScoreFeedback::Spawn(Object* prefab, Vec2 canvas, const std::string& text, Color color, float life,
                          float rise) {
    if (!prefab) return;
    Object& o = GetWorld().Instantiate(*prefab, &GetObject());
    o.SetActive(true);
    Popup p;
    p.object = &o;
    // Canvas y runs down from the top, while the anchor set below is the bottom left corner.
    // Flipping y here also makes a positive rise move the popup upwards.
    p.start = Vec2{canvas.x, kCanvasHeight - canvas.y};
    p.life = life;
    p.rise = rise;
    if (RectTransform* rt = o.GetComponent<RectTransform>()) {
        rt->anchorMin = rt->anchorMax = Vec2{0, 0};
        rt->pivot = Vec2{0.5f, 0.5f};
        rt->anchoredPosition = p.start;
    }
    for (Text* t : o.GetComponentsInChildren<Text>(true)) {
        t->text = text;
        // A shadow keeps its own dark colour; the face takes the event's.
        if (t->GetObject().Name() != "Shadow") t->color = color;
    }
    o.GetTransform().SetLocalScale(Vec3{kPopScale, kPopScale, 1});
    live_.push_back(p);
}

void ScoreFeedback::Burst(Vec3 world) {
    if (!burstPrefab) return;
    Object& burst = GetWorld().Instantiate(*burstPrefab, world, Quat::Identity());
    burst.SetActive(true);
    // Bursts are not in live_, so their removal is scheduled here rather than left to Animate.
    GetWorld().Destroy(burst, burstSeconds);
}

void ScoreFeedback::Play(const std::string& clip) {
    if (sounds && !clip.empty()) sounds->PlayOneShot(clip);
}

void ScoreFeedback::ShakeView(float strength) {
    if (MainCamera* cam = Rig()) cam->Shake(strength);
}

void ScoreFeedback::PulseView(float strength) {
    if (MainCamera* cam = Rig()) cam->Pulse(strength);
}

// Real time, so popups finish even while the game is slowed or stopped.
void ScoreFeedback::Animate() {
    const float dt = static_cast<float>(Time::UnscaledDeltaTime());
    std::erase_if(live_, [&](Popup& p) {
        Object* o = p.object.Get();
        // Something else may have removed the object, so the handle is checked before use and its
        // entry dropped.
        if (!o || o->IsDestroyed()) return true;
        p.age += dt;
        // A life of zero or less ends the popup at once and avoids dividing by zero.
        const float t = p.life > 0 ? p.age / p.life : 1.0f;
        if (t >= 1) {
            GetWorld().Destroy(*o);
            return true;
        }
        if (RectTransform* rt = o->GetComponent<RectTransform>())
            rt->anchoredPosition = Vec2{p.start.x, p.start.y + p.rise * EaseOut(t)};
        // Shrinks in a straight line from kPopScale to 1: halfway, at 0.06 seconds, the scale is
        // 1.35 - 0.175 = 1.175.
        const float pop = p.age < kPopSeconds ? kPopScale + (1 - kPopScale) * (p.age / kPopSeconds) : 1.0f;
        o->GetTransform().SetLocalScale(Vec3{pop, pop, 1});
        // Full strength for most of its life, then gone quickly.
        UiAlpha::Set(*o, t < 0.6f ? 1.0f : 1 - (t - 0.6f) / 0.4f);
        return false;
    });
}

}  // namespace ss
