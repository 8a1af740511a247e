/*
 * Animates one property by adding frame time to a running total and computing the value afresh
 * from that total, so rounding in one frame's value does not carry into the next. Restart and each
 * playing frame go through Apply, which gets the value from ValueAt, writes it to the property
 * chosen by kind, and stops the tween once the last cycle is over.
 */
#include "platform/ui/tween.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_alpha.h"

namespace ss {

SS_REGISTER(Tween, Behaviour) {
    Registry::AddEnumNames(typeid(TweenKind), {{"Scale", 0}, {"Move", 1}, {"Fade", 2}, {"Rotate", 3}});
    Registry::AddEnumNames(typeid(LoopType), {{"Restart", 0}, {"Yoyo", 1}});
    Easing::RegisterNames();
    c.Field("kind", &Tween::kind);
    c.Field("from", &Tween::from);
    c.Field("to", &Tween::to);
    c.Field("duration", &Tween::duration);
    c.Field("delay", &Tween::delay);
    c.Field("ease", &Tween::ease);
    c.Field("loops", &Tween::loops);
    c.Field("loopType", &Tween::loopType);
    c.Field("id", &Tween::id);
    c.Field("autoplay", &Tween::autoplay);
    c.Field("unscaledTime", &Tween::unscaledTime);
}

void Tween::Restart() {
    elapsed_ = 0;
    everStarted_ = true;
    complete_ = false;
    playing_ = true;
    // Must come after playing_ is set: with a duration of 0 this call already finishes the tween
    // and clears the flag.
    Apply();
}

void Tween::Play() {
    if (playing_) return;
    // A paused tween keeps elapsed_, so it only needs the flag set to go on from where it stopped.
    if (!everStarted_ || complete_)
        Restart();
    else
        playing_ = true;
}

void Tween::Pause() { playing_ = false; }

int Tween::PlayById(const std::string& id) {
    int n = 0;
    for (Tween* t : World::Current().FindComponents<Tween>())
        if (t->id == id && t->IsActiveAndEnabled()) {
            t->Play();
            ++n;
        }
    return n;
}

int Tween::RestartById(const std::string& id) {
    int n = 0;
    for (Tween* t : World::Current().FindComponents<Tween>())
        if (t->id == id && t->IsActiveAndEnabled()) {
            t->Restart();
            ++n;
        }
    return n;
}

void Tween::OnEnable() {
    if (autoplay) Restart();
}

void Tween::OnFrame() {
    if (!playing_) return;
    elapsed_ += unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    Apply();
}

void Tween::CheckData(DataCheck& check) const {
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(duration >= 0)) check.Fail("duration", "must be 0 or more seconds");
    if (!(delay >= 0)) check.Fail("delay", "must be 0 or more seconds");
    if (loops < -1) check.Fail("loops", "must be -1 (forever) or a count");
}

Vec3 Tween::ValueAt(double seconds, bool& finished) const {
    const int cycles = loops == 0 ? 1 : loops;  // -1: forever
    // A yoyo of 2 cycles runs from, to, from and so ends at from; one of 3 ends at to.
    const bool endsReversed = loopType == LoopType::Yoyo && cycles > 0 && cycles % 2 == 0;
    const Vec3 end = endsReversed ? from : to;
    finished = false;
    if (!(duration > 0)) {
        finished = true;
        return end;
    }
    const double t = seconds - delay;
    if (t <= 0) return from;
    // With duration 2, delay 1 and a yoyo of 2 loops, 4.5 seconds gives t = 3.5, cycle 1 and p =
    // 0.75, which the reversal turns into 0.25.
    const double cycle = std::floor(t / duration);
    if (cycles > 0 && cycle >= cycles) {
        finished = true;
        return end;
    }
    float p = static_cast<float>(t / duration - cycle);
    if (loopType == LoopType::Yoyo && static_cast<long long>(cycle) % 2 == 1) p = 1 - p;
    return LerpUnclamped(from, to, Easing::Apply(ease, p));
}

void Tween::Apply() {
    bool finished = false;
    const Vec3 v = ValueAt(elapsed_, finished);
    Object& o = GetObject();
    Transform& t = o.GetTransform();
    switch (kind) {
        case TweenKind::Scale:
            t.SetLocalScale(v);
            break;
        case TweenKind::Move:
            // UI layout ignores the Transform's position, so moving a RectTransform object has to
            // go through anchoredPosition; z is dropped.
            if (RectTransform* rt = o.GetComponent<RectTransform>())
                rt->anchoredPosition = {v.x, v.y};
            else
                t.SetLocalPosition(v);
            break;
        case TweenKind::Rotate:
            t.SetLocalEulerAngles(v);
            break;
        case TweenKind::Fade:
            UiAlpha::Set(o, v.x);
            break;
    }
    if (finished) {
        playing_ = false;
        complete_ = true;
    }
}

}  // namespace ss
