/*
 * Turns pointer events into calls on the roster and the live figure, along separate paths for the
 * tutorial and the other levels. In a normal level press and drag store positions, and
 * OnAfterFrame turns their distance into movement every frame. In the tutorial a press on the
 * visible prompt sets Tut1, starts the OneTurn countdown and lets time run, and a release stops
 * time again. The field timer gates the end of a normal hold and the start of the tutorial's slow
 * motion, while newTimer adds up the time held.
 */
#include "game/figure/Controller.h"

#include <cmath>

#include "game/figure/Pose.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"

namespace ss {

namespace {
constexpr int kTutorialLevel = 0;
// Steering: a drag of more than 2 pixels pushes along the trampoline line, harder the further
// the finger has gone; right pushes towards -z.
constexpr float kDragDeadZone = 2.0f;
constexpr float kSteerFactor = 1.4f;
// The tutorial figure keeps turning on its own.
constexpr float kTutorialTorque = 3.0f;
constexpr float kTutorialFill = 0.06f;
constexpr float kTutorialWaitScale = 0.01f;  // near-frozen until the next tap
constexpr float kCountdownStep = 0.03f;
constexpr float kCountdownEnd = 100000.0f;
}  // namespace

SS_REGISTER(Controller, Behaviour) {
    c.Field("CharacterManager", &Controller::CharacterManager);
    c.Field("timer", &Controller::timer);
    c.Field("newTimer", &Controller::newTimer);
}

void Controller::OnCreate() { currentLevel = PrefManager::GetLevel(); }

void Controller::OnStart() { Time::SetTimeScale(1); }

// The roster wired in the scene wins; the static instance is the fallback.
ss::CharacterManager* Controller::Roster() const {
    return CharacterManager ? CharacterManager : ss::CharacterManager::_instance;
}

RagdollController* Controller::Figure() const { return ss::CharacterManager::LivePlayer(); }

void Controller::OnPointerDown(const PointerEvent& e) {
    UIManager* ui = UIManager::_instance;
    if (ui && Showing(ui->TutTurn)) {
        Tut1 = true;
        StartRoutine(OneTurn());
        ui->TutTurn->SetActive(false);
        // A tutorial release leaves the time scale at 0, so the press has to restore it or the
        // turn would not advance.
        Time::SetTimeScale(1);
        if (ui->TutTurn2) ui->TutTurn2->SetActive(true);
        // The lesson's hold is a real hold: the spin it turns counts, so the first flip shows.
        if (ss::CharacterManager* roster = Roster()) roster->Turn(true);
        return;
    }
    if (PrefManager::GetLevel() == kTutorialLevel) return;

    // Lets the coming release pass its timer <= 0 test; at the default of 4 it would leave the
    // hold running.
    timer = 0;
    // Set before the pose is chosen, so a pose started below has the last word on the status.
    if (RagdollController* figure = Figure()) figure->CustomTurn(Status::turn);
    firstPos = e.position;
    // Both points start at the press, so dx is 0 and nothing steers until a drag arrives.
    LastPos = e.position;

    const int selected = PrefManager::GetPoseSelected();
    // Pose must sit on this same object. Its methods call the roster's Turn themselves, which is
    // why only case 0 does so here.
    Pose* pose = GetComponent<Pose>();
    switch (selected) {
        case 0:
            if (ss::CharacterManager* roster = Roster()) roster->Turn(true);
            break;
        case 1:
            if (pose) pose->Pose1();
            break;
        case 2:
            if (pose) pose->Pose2();
            break;
        default:
            break;  // the pose button on this surface holds poses 3 to 7
    }
    Log::Info("GetPoseSelected : ", selected);
}

void Controller::OnPointerDrag(const PointerEvent& e) {
    if (PrefManager::GetLevel() != kTutorialLevel) LastPos = e.position;
}

void Controller::OnPointerUp(const PointerEvent&) {
    if (PrefManager::GetLevel() == kTutorialLevel) {
        if (Tut1)
            if (ss::CharacterManager* roster = Roster()) roster->Turn(false);
        // Clearing Tut1 stops the repeated status in OnPhysicsStep and the hold clock in
        // OnAfterFrame; the prompt shown next is what the following press looks for.
        Tut1 = false;
        if (UIManager* ui = UIManager::_instance; ui && ui->TutTurn) ui->TutTurn->SetActive(true);
        Time::SetTimeScale(0);
        return;
    }
    // Equal points make dx 0, so steering ends with the release.
    firstPos = Vec2{};
    LastPos = Vec2{};
    if (timer <= 0)
        if (ss::CharacterManager* roster = Roster()) roster->Turn(false);
}

void Controller::OnPhysicsStep() {
    // The tutorial hold keeps the plain spin's status.
    if (!Tut1) return;
    if (RagdollController* figure = Figure()) figure->CustomTurn(Status::turn);
}

void Controller::OnAfterFrame() {
    RagdollController* figure = Figure();
    if (currentLevel != kTutorialLevel) {
        if (!figure || figure->jumping || figure->dead) return;
        const float dx = LastPos.x - firstPos.x;
        const float width = static_cast<float>(Screen::Width());
        // On a screen 1080 pixels wide, a drag of 270 to the right moves the figure by -1.4 * 270
        // / 1080 = -0.35. The test keeps a zero width out of the division.
        if (width > 0) {
            if (dx > kDragDeadZone)
                figure->Move(-kSteerFactor * std::fabs(dx) / width);
            else if (dx < -kDragDeadZone)
                figure->Move(kSteerFactor * std::fabs(dx) / width);
        }
        figure->AddTorque();
        return;
    }

    if (figure && figure->m_Hips) {
        RigidBody& hips = *figure->m_Hips;
        hips.AddTorque(hips.GetTransform().Forward() * kTutorialTorque, ForceMode::Force);
    }
    UIManager* ui = UIManager::_instance;
    if (Tut1) {
        // Nothing here resets newTimer, so a second hold carries on from the first. The fill is 1
        // at 0.06 s, a half at 0.12 s and a tenth at 0.6 s.
        newTimer += Time::DeltaTime();
        // Full until time has passed, so a frozen first frame never divides by zero.
        if (ui && ui->timerTut) ui->timerTut->SetFillAmount(newTimer > 0 ? kTutorialFill / newTimer : 1.0f);
        return;
    }
    if (!ui) {
        Log::WarnOnce("Controller: no screen manager for the tutorial");
        return;
    }
    // Applies between holds once the countdown has run out. The final panel brings normal speed
    // back, and with neither condition the time scale stays as it was.
    if (timer < 0 && !Showing(ui->finalPanel)) {
        Time::SetTimeScale(kTutorialWaitScale);
    } else if (Showing(ui->finalPanel)) {
        Time::SetTimeScale(1);
    }
}

// Waits in game time, so the countdown crawls in slow motion and stands still at time scale 0.
// From the default of 4, a single routine takes timer below 0 on its 134th step.
Routine Controller::OneTurn() {
    while (newTimer < kCountdownEnd) {
        timer -= kCountdownStep;
        co_await WaitGameSeconds(kCountdownStep);
    }
}

}  // namespace ss
