#pragma once
// A tween configured on its object: it drives one property from `from` to `to` over
// `duration` seconds after `delay`, shaped by `ease`, for `loops` cycles (-1: forever; 0 or 1:
// once). Restart cycles jump back to `from`; Yoyo cycles run back and forth (a finite yoyo
// with an even count ends at `from`). The delay comes once, before the first cycle.
//
// Properties (all local to the object):
//   Scale   the Transform's local scale (x, y, z)
//   Move    the RectTransform's anchoredPosition (x, y); the local position without one
//   Rotate  the local Euler angles in degrees (x, y, z), interpolated as angles, so 0 to 360
//           turns once around
//   Fade    the UI alpha (x; see UiAlpha)
// It advances in OnFrame by the game frame time, or by the real frame time when unscaledTime
// is set, and only while its object is active. Main thread only.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"
#include "platform/ui/ease.h"

namespace ss {

enum class TweenKind { Scale, Move, Fade, Rotate };
enum class LoopType { Restart, Yoyo };

class Tween : public Behaviour {
 public:
    TweenKind kind = TweenKind::Scale;
    Vec3 from;
    Vec3 to = Vec3::One();
    float duration = 1;  // seconds of one cycle; 0 jumps straight to the end
    float delay = 0;     // seconds before the first cycle
    Ease ease = Ease::Linear;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;         // for PlayById / RestartById; may be shared by several tweens
    bool autoplay = false;  // restart each time the object becomes active
    bool unscaledTime = false;

    // From the very start: `from` is applied at once, then the delay runs.
    void Restart();
    // Resumes a paused tween; starts one that never ran or has finished; a running one goes on.
    void Play();
    void Pause();
    bool IsPlaying() const { return playing_; }
    bool IsComplete() const { return complete_; }

    // Over every tween with this id on an active object; returns how many there were.
    static int PlayById(const std::string& id);
    static int RestartById(const std::string& id);

    void OnFrame() override;
    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;

 private:
    void Apply();
    Vec3 ValueAt(double seconds, bool& finished) const;

    double elapsed_ = 0;  // seconds since the start, delay included
    bool playing_ = false;
    bool everStarted_ = false;
    bool complete_ = false;
};

}  // namespace ss
