/*
 * A clip is as long as its longest track, or 0 without tracks, and samples them all at one time.
 */
#include "platform/ui/animation_clip.h"

#include <algorithm>

namespace ss {

float AnimationClip::Length() const {
    float length = 0;
    for (const AnimationTrack& t : tracks) length = std::max(length, t.Length());
    return length;
}

void AnimationClip::Sample(Object& self, float t) const {
    for (const AnimationTrack& track : tracks) track.Sample(self, t);
}

}  // namespace ss
