/*
 * Turns keyframe lists into values at a given time and writes them onto an object. Sample skips
 * each empty list and asks ValueAt for the others, while Length takes the latest final key of the
 * four lists. Both count on keys being in time order, which Check tests and reports per list.
 */
#include "platform/ui/animation_track.h"

#include <algorithm>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_alpha.h"

namespace ss {

namespace {

// Needs at least one key, because front() on an empty vector is undefined; Sample tests for that
// first.
template <class Key>
auto ValueAt(const std::vector<Key>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        // The first key later than t closes the segment, so the divisor is above zero even when
        // two keys share a time; such a pair makes a jump. Values 0 at 0 s and 10 at 2 s give 2.5
        // at 0.5 s.
        if (t < b.time) return Lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
    }
    return keys.back().value;
}

template <class Key>
float LastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0.0f : keys.back().time;
}

template <class Key>
bool InOrder(const std::vector<Key>& keys) {
    // Equal times pass; only a key earlier than the one before it fails.
    return std::is_sorted(keys.begin(), keys.end(),
                          [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

float AnimationTrack::Length() const {
    return std::max({LastTime(position), LastTime(scale), LastTime(alpha), LastTime(rotation)});
}

void AnimationTrack::Sample(Object& self, float t) const {
    Object& o = target ? *target : self;
    Transform& tr = o.GetTransform();
    if (!position.empty()) {
        const Vec2 p = ValueAt(position, t);
        if (RectTransform* rt = o.GetComponent<RectTransform>())
            rt->anchoredPosition = p;
        else
            tr.SetLocalPosition({p.x, p.y, tr.LocalPosition().z});
    }
    if (!scale.empty()) {
        const Vec2 s = ValueAt(scale, t);
        tr.SetLocalScale({s.x, s.y, tr.LocalScale().z});
    }
    if (!alpha.empty()) UiAlpha::Set(o, ValueAt(alpha, t));
    if (!rotation.empty()) tr.SetLocalEulerAngles({0, 0, ValueAt(rotation, t)});
}

void AnimationTrack::Check(DataCheck& check, const std::string& field) const {
    if (!InOrder(position)) check.Fail(field + ".position", "keys must be in time order");
    if (!InOrder(scale)) check.Fail(field + ".scale", "keys must be in time order");
    if (!InOrder(alpha)) check.Fail(field + ".alpha", "keys must be in time order");
    if (!InOrder(rotation)) check.Fail(field + ".rotation", "keys must be in time order");
}

}  // namespace ss
