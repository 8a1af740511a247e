#pragma once
// The game scene's main rig: eases the scene camera towards the current viewpoint (menu or game)
// after every frame's updates. In the game viewpoint the camera keeps the live figure's depth and
// slides sideways once the hips climb to followHeight or above (or, with riseWithFigure, climbs
// with them instead). On top of that it can shake for
// a moment (hard landings, wins, falls); the shake rides on the eased pose and never adds up.
// It can also breathe out its field of view for a moment (combos, boosted bounces): a small
// widening that eases back to exactly the field of view it started from. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/random.h"
#include "platform/math/vec3.h"

namespace ss {

class CameraComponent;
class Object;

class MainCamera : public Behaviour {
 public:
    static MainCamera* _instance;  // set at creation, cleared on destroy

    CameraComponent* m_MainCamera = nullptr;  // the camera whose transform this rig moves
    Object* m_MenuTransform = nullptr;
    Object* m_GameTransform = nullptr;    // its x, y and rotation are used; depth comes from the hips
    Object* m_FinishTransform = nullptr;  // no viewpoint switch uses it yet
    float m_Factor = 1;                   // easing rate per second, position and rotation
    float followHeight = 0;               // hips height from which the view moves sideways
    // Above followHeight the view climbs by the hips' height over it instead of moving back, so
    // a high bounce keeps the figure as large as a low one. Off: the view moves sideways.
    bool riseWithFigure = false;
    float riseFactor = 8;         // easing rate per second of the climb and the way back down
    float shakeSeconds = 0.35f;   // real seconds a shake lasts, fading out
    float shakeStrength = 0.12f;  // metres the camera moves at the start of a full shake
    float pulseDegrees = 3;       // how much a full pulse widens the vertical field of view
    float pulseSeconds = 0.5f;    // real seconds a pulse takes, out and back

    // The current viewpoint; the menu at creation. The play button sets it to m_GameTransform
    // directly; nothing else but the operations below changes it.
    Object* m_targetTransform = nullptr;

    // For scene-bound events.
    void MenuTarget();
    void GameTarget();
    void FinishTarget();
    // Shakes the view, `strength` times shakeStrength at first, fading over shakeSeconds of real
    // time. A stronger shake takes over from a running one; a weaker one is left out.
    void Shake(float strength);
    bool Shaking() const { return shakeLeft_ > 0; }
    // Widens the field of view by `strength` times pulseDegrees and back over pulseSeconds of
    // real time. A stronger pulse takes over from a running one; a weaker one is left out.
    void Pulse(float strength);
    bool Pulsing() const { return pulseLeft_ > 0; }

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    void StepPulse();
    float shakeLeft_ = 0;      // real seconds
    float shakeAmount_ = 0;    // metres at the start of the running shake
    Vec3 steady_;              // where the easing left the camera, before the shake's offset
    bool offset_ = false;      // the camera stands off steady_ by a shake
    float pulseLeft_ = 0;      // real seconds
    float pulseAmount_ = 0;    // degrees at the top of the running pulse
    float pulseBaseFov_ = 0;   // the field of view the running pulse returns to
    Random random_{0x5ba4eu};  // the shake's own draws: the game's random numbers stay as they are
};

}  // namespace ss
