/*
 * Compares the hints active now with those left up after the previous frame to find the newcomers,
 * then settles the line: newcomers first, held-back hints next, and last the record for the
 * following frame.
 */
#include "game/screens/HintLine.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

namespace {
bool Contains(const std::vector<Object*>& list, const Object* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}
}  // namespace

SS_REGISTER(HintLine, Behaviour) {
    c.Field("hints", &HintLine::hints);
    c.Field("waiting", &HintLine::waiting);
}

// A panel put away forgets what it held back: the next play starts with a clear line.
void HintLine::OnDisable() {
    shown_.clear();
    pending_.clear();
}

void HintLine::OnAfterFrame() {
    std::vector<Object*> up;
    for (Object* hint : hints)
        if (hint && hint->ActiveSelf()) up.push_back(hint);

    Object* newest = nullptr;
    for (Object* hint : up) {
        if (Contains(shown_, hint)) continue;
        // Only hints carried over from the last frame take the line. With A already up, a waiting
        // B is hidden and queued; if both come on in one frame, neither is held back and the later
        // in list order wins.
        const bool lineTaken =
            std::any_of(up.begin(), up.end(), [&](Object* o) { return o != hint && Contains(shown_, o); });
        if (Contains(waiting, hint) && lineTaken) {
            hint->SetActive(false);
            if (!Contains(pending_, hint)) pending_.push_back(hint);
            continue;
        }
        newest = hint;
    }
    if (newest)
        for (Object* hint : up)
            if (hint != newest && hint->ActiveSelf()) hint->SetActive(false);

    // Checked afresh, since hints may have been hidden above. One queued hint at most comes up per
    // frame.
    const bool free =
        std::none_of(hints.begin(), hints.end(), [](Object* o) { return o && o->ActiveSelf(); });
    if (free && !pending_.empty()) {
        Object* next = pending_.front();
        pending_.erase(pending_.begin());
        next->SetActive(true);
    }

    // Recorded after the queue step, so a hint just brought up is not taken for a newcomer next
    // frame.
    shown_.clear();
    for (Object* hint : hints)
        if (hint && hint->ActiveSelf()) shown_.push_back(hint);
}

}  // namespace ss
