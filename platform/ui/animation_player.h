#pragma once
// Plays the named clips configured on it, one at a time. Play starts a clip from its first
// frame (already applied when Play returns); a clip that does not loop stops on its last
// frame. It advances in OnFrame by the game frame time, or the real frame time for clips
// marked unscaledTime, and only while its object is active. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/animation_clip.h"

namespace ss {

class AnimationPlayer : public Behaviour {
 public:
    std::vector<AnimationClip> clips;
    // Played from the start each time the object becomes active (an entrance); empty: none.
    std::string playOnEnable;

    // False, with a log line, for a name it does not have; what was playing goes on.
    bool Play(const std::string& clip);
    bool IsPlaying() const { return playing_ >= 0; }
    bool IsPlaying(const std::string& clip) const;
    // The playing clip's name; empty when none plays.
    std::string CurrentClip() const;
    // Seconds into the playing clip (wrapped for a looping one).
    float ClipTime() const;
    const AnimationClip* FindClip(const std::string& name) const;

    void OnFrame() override;
    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;

 private:
    int playing_ = -1;  // index into clips
    double time_ = 0;
};

}  // namespace ss
