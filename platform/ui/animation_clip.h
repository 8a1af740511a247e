#pragma once
// A named animation of one or more objects (see AnimationTrack), played by an
// AnimationPlayer. It lasts until its last key; a looping clip starts over from 0.
//   {"name": "Login_Show", "loop": false, "unscaledTime": true, "tracks": [ ... ]}
#include <string>
#include <vector>

#include "platform/ui/animation_track.h"

namespace ss {

struct AnimationClip {
    std::string name;
    bool loop = false;
    bool unscaledTime = false;  // real time: runs on while the time scale is 0
    std::vector<AnimationTrack> tracks;

    static void Reflect(RecordFields<AnimationClip>& r) {
        r.Field("name", &AnimationClip::name)
            .Field("loop", &AnimationClip::loop)
            .Field("unscaledTime", &AnimationClip::unscaledTime)
            .Field("tracks", &AnimationClip::tracks);
    }

    float Length() const;
    void Sample(Object& self, float t) const;
};

}  // namespace ss
