#pragma once
// Answers every scoring moment on screen and in sound. A flip: a "+5" rising from the figure, the
// coin sound and a bump of the coin badge. A combo step: a callout ("DOUBLE!", "TRIPLE!", ...)
// and a small breath of the view's field of view. A foot landing after a flip, which bounces
// higher: "NICE!" ("PERFECT!" after two or more) and a smaller breath. A star or boss point: a
// burst of sparks where it was, "+1" and a chime. A bounce counted on a bounce level: a small
// "+1". A photo: the shutter. A hard landing, the win and a fall: a camera shake and a buzz
// (vibration as the player allows), with the win and lose sounds. The last seconds of a
// countdown: a tick each.
//
// It only watches the game's counters, after every frame's updates; it changes none of them.
// Popups live on the canvas object it sits on and run on real time, so a slow-motion fall or a
// pause does not leave them hanging half way. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

class AudioSource;
class Level;
class MainCamera;
class Object;
class RagdollController;

class ScoreFeedback : public Behaviour {
 public:
    Object* popupPrefab = nullptr;    // a label that rises and fades: RectTransform, Text, CanvasGroup
    Object* calloutPrefab = nullptr;  // the same, bigger, shown under the HUD
    Object* burstPrefab = nullptr;    // sparks in the world where a pickup was taken
    AudioSource* sounds = nullptr;
    MainCamera* rig = nullptr;  // the camera that shakes and through which popups find the figure

    std::string flipText = "+5";  // what one flip pays
    std::string pickupText = "+1";
    std::vector<std::string> comboCallouts{"DOUBLE!", "TRIPLE!", "QUAD!"};  // 2, 3, 4 flips in a hold
    std::string comboMore = "x COMBO!";                                     // after the number, from 5 on
    std::string landingCallout = "NICE!";
    std::string bigLandingCallout = "PERFECT!";
    std::string winCallout = "LEVEL CLEAR!";
    Color flipColor{1.0f, 0.925f, 0.153f};
    Color pickupColor{1.0f, 0.925f, 0.153f};
    Color bounceColor = Color::White();
    Color comboColor{1.0f, 0.467f, 0.659f};
    Color landingColor{0.0f, 0.894f, 0.212f};

    std::string coinClip = "coin";
    std::string pickupClip = "star";
    std::string photoClip = "pose";
    std::string winClip = "win";
    std::string loseClip = "lose";
    std::string tickClip = "tick";
    std::string coinBumpTween = "coinbump";  // the id of the coin badge's bump

    float popupSeconds = 0.9f;  // real seconds a popup lives
    float popupRise = 170;      // canvas units it climbs
    float calloutSeconds = 1.1f;
    float calloutRise = 50;
    Vec2 calloutAt{540, 560};     // canvas point (y down) where callouts show
    float burstSeconds = 1.2f;    // game seconds before a burst's object goes
    float hardLandingSpeed = 10;  // m/s of the hips' fall that makes a landing hard
    float landingShake = 0.6f;    // shake strengths (1: the rig's full shake)
    float winShake = 1.0f;
    float fallShake = 1.4f;
    float comboPulse = 1.0f;  // field-of-view pulses (1: the rig's full pulse)
    float boostPulse = 0.7f;  // a foot landing after flips, which bounces higher
    int landingBuzz = 30;     // vibration, milliseconds
    int winBuzz = 60;
    int fallBuzz = 150;
    int countdownTicks = 5;  // the last seconds of a countdown tick

    // How many popups and callouts are up now (for the report and tests).
    int LivePopups() const { return static_cast<int>(live_.size()); }

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    struct Popup {
        WeakRef<Object> object;
        Vec2 start;  // layout position: canvas x, height above the canvas's bottom
        float age = 0;
        float life = 1;
        float rise = 0;
        bool callout = false;
    };
    void Watch(RagdollController* figure, const Level* level);
    void Rebase(RagdollController* figure, const Level* level);
    void PopupAt(Vec3 world, const std::string& text, Color color);
    void Spawn(Object* prefab, Vec2 canvas, const std::string& text, Color color, float life, float rise);
    void Callout(const std::string& text, Color color);
    void Burst(Vec3 world);
    void Play(const std::string& clip);
    void ShakeView(float strength);
    void PulseView(float strength);
    void Animate();
    MainCamera* Rig() const;

    std::vector<Popup> live_;
    const RagdollController* figure_ = nullptr;  // the figure the counts below belong to
    const Level* level_ = nullptr;
    int score_ = 0;
    int combo_ = 0;
    int collect_ = 0;
    int boss_ = 0;
    int bounces_ = 0;
    int flipsAtLanding_ = 0;
    int bonusSeconds_ = -1;
    int bossSeconds_ = -1;
    float fallSpeed_ = 0;  // fastest fall of the hips since the last landing
    bool landed_ = true;   // the figure is in a landing pose
    bool photo_ = false;
    bool win_ = false;
    bool dead_ = false;
};

}  // namespace ss
