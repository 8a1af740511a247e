#pragma once
// The keyframes one animation clip sets on one object: its anchored position, local scale,
// UI alpha and turn about z. Each list may be empty (that property is left alone). Keys are
// in time order (seconds from the clip's start); values run linearly between keys and hold
// the first or last key's value outside them.
//   {"target": "Panel/Login", "position": [{"time": 0, "value": [0, -900]}, ...],
//    "alpha": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1}]}
#include <string>
#include <vector>

#include "platform/core/field_types.h"
#include "platform/math/vec2.h"

namespace ss {

class DataCheck;
class Object;

struct AnimationTrack {
    struct Vec2Key {
        float time = 0;
        Vec2 value;
        static void Reflect(RecordFields<Vec2Key>& r) {
            r.Field("time", &Vec2Key::time).Field("value", &Vec2Key::value);
        }
    };
    struct FloatKey {
        float time = 0;
        float value = 0;
        static void Reflect(RecordFields<FloatKey>& r) {
            r.Field("time", &FloatKey::time).Field("value", &FloatKey::value);
        }
    };

    Object* target = nullptr;        // null: the animation player's own object
    std::vector<Vec2Key> position;   // RectTransform anchoredPosition (local position x, y without one)
    std::vector<Vec2Key> scale;      // local scale x, y (z is kept)
    std::vector<FloatKey> alpha;     // see UiAlpha
    std::vector<FloatKey> rotation;  // local turn about z in degrees

    static void Reflect(RecordFields<AnimationTrack>& r) {
        r.Field("target", &AnimationTrack::target)
            .Field("position", &AnimationTrack::position)
            .Field("scale", &AnimationTrack::scale)
            .Field("alpha", &AnimationTrack::alpha)
            .Field("rotation", &AnimationTrack::rotation);
    }

    // The time of the last key over every list; 0 for an empty track.
    float Length() const;
    // Writes the values at time t (seconds) onto the target, or onto self without one.
    void Sample(Object& self, float t) const;
    // Keys out of time order fail; `field` names the track in the message.
    void Check(DataCheck& check, const std::string& field) const;
};

}  // namespace ss
