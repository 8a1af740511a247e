/*
 * Plays one clip at a time from its list. Play picks a clip by name and stores its index and a
 * time of 0; OnFrame then advances that time and poses the objects through the clip's Sample. An
 * index of -1 means nothing is playing, which is also the state after a clip that does not loop
 * has ended.
 */
#include "platform/ui/animation_player.h"

#include <set>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(AnimationPlayer, Behaviour) {
    c.Field("clips", &AnimationPlayer::clips);
    c.Field("playOnEnable", &AnimationPlayer::playOnEnable);
}

const AnimationClip* AnimationPlayer::FindClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool AnimationPlayer::Play(const std::string& clip) {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != clip) continue;
        playing_ = static_cast<int>(i);
        time_ = 0;
        // Poses the objects at once, so the first key shows without waiting for the next OnFrame.
        // Playing the current clip again restarts it.
        clips[i].Sample(GetObject(), 0);
        return true;
    }
    // An unknown name leaves the clip that is playing untouched.
    Log::Warn("animation player on ", GetObject().Path(), " has no clip '", clip, "'");
    return false;
}

bool AnimationPlayer::IsPlaying(const std::string& clip) const {
    return playing_ >= 0 && clips[static_cast<size_t>(playing_)].name == clip;
}

std::string AnimationPlayer::CurrentClip() const {
    return playing_ >= 0 ? clips[static_cast<size_t>(playing_)].name : std::string();
}

float AnimationPlayer::ClipTime() const {
    if (playing_ < 0) return 0;
    const AnimationClip& c = clips[static_cast<size_t>(playing_)];
    // A looping clip's time keeps growing and is wrapped on reading: with a length of 2, a time of
    // 5 reads as 1.
    return c.loop ? Repeat(static_cast<float>(time_), c.Length()) : static_cast<float>(time_);
}

void AnimationPlayer::OnEnable() {
    // Each enabling starts the clip from 0 again.
    if (!playOnEnable.empty()) Play(playOnEnable);
}

void AnimationPlayer::OnFrame() {
    if (playing_ < 0) return;
    if (static_cast<size_t>(playing_) >= clips.size()) {  // the list was changed under us
        playing_ = -1;
        return;
    }
    const AnimationClip& c = clips[static_cast<size_t>(playing_)];
    time_ += c.unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float length = c.Length();
    if (c.loop) {
        c.Sample(GetObject(), Repeat(static_cast<float>(time_), length));
    } else if (time_ >= length) {
        // A frame rarely lands on the end, so the last pose is sampled at the exact length: for a
        // length of 1, a step from 0.98 to 1.01 still shows the key at 1.
        c.Sample(GetObject(), length);
        playing_ = -1;
    } else {
        c.Sample(GetObject(), static_cast<float>(time_));
    }
}

void AnimationPlayer::CheckData(DataCheck& check) const {
    std::set<std::string> names;
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string field = "clips[" + std::to_string(i) + "]";
        if (clips[i].name.empty()) check.Fail(field + ".name", "a clip needs a name");
        // Lookups by name stop at the first match, so a second clip of the same name could not be
        // played.
        if (!names.insert(clips[i].name).second)
            check.Fail(field + ".name", "two clips are named '" + clips[i].name + "'");
        for (size_t k = 0; k < clips[i].tracks.size(); ++k)
            clips[i].tracks[k].Check(check, field + ".tracks[" + std::to_string(k) + "]");
    }
    if (!playOnEnable.empty() && !FindClip(playOnEnable))
        check.Fail("playOnEnable", "no clip named '" + playOnEnable + "'");
}

}  // namespace ss
