/*
 * Reduces the manifolds to one sorted list of solid pairs and one of trigger pairs, then compares
 * them with the lists kept from the step before to find what began, entered and exited. The binary
 * search in Contains and the merge in Difference both need key order, which SortUnique sets up and
 * Forget preserves by erasing in place.
 */
#include "platform/physics/bullet/contact_tracker.h"

#include <algorithm>

#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/sim_object.h"

namespace ss::bullet {
namespace {

bool ByKey(const ContactTracker::Pair& x, const ContactTracker::Pair& y) {
    return x.key < y.key || (x.key == y.key && x.depth < y.depth);
}

// Sorted by key, one entry per key: the deepest point.
void SortUnique(std::vector<ContactTracker::Pair>& v) {
    std::sort(v.begin(), v.end(), ByKey);
    v.erase(std::unique(v.begin(), v.end(), [](auto& x, auto& y) { return x.key == y.key; }), v.end());
}

// Entries of `now` whose key is not in `before`.
void Difference(const std::vector<ContactTracker::Pair>& now, const std::vector<ContactTracker::Pair>& before,
                std::vector<ContactTracker::Pair>& out) {
    out.clear();
    auto it = before.begin();
    // Both lists are walked once and `it` never moves back. With now {2, 5, 9} and before {2, 7},
    // the result is {5, 9}.
    for (const auto& p : now) {
        while (it != before.end() && it->key < p.key) ++it;
        if (it == before.end() || it->key != p.key) out.push_back(p);
    }
}

bool Contains(const std::vector<ContactTracker::Pair>& v, uint64_t key) {
    auto it = std::lower_bound(v.begin(), v.end(), key,
                               [](const ContactTracker::Pair& p, uint64_t k) { return p.key < k; });
    return it != v.end() && it->key == key;
}

}  // namespace

void ContactTracker::Update(btDispatcher& dispatcher, IdOf idOf) {
    scratchSolid_.clear();
    scratchTrigger_.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const SimObject* s0 = SimOf(m->getBody0());
        const SimObject* s1 = SimOf(m->getBody1());
        if (!s0 || !s1) continue;
        const bool trigger = s0->trigger || s1->trigger;
        const float reach = trigger ? 0.0f : kContactOffset;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            const float d = pt.getDistance();
            if (d > reach) continue;
            // Looked up for each point, since the points of one manifold may belong to different
            // colliders of the same two objects.
            Collider* c0 = s0->ColliderAt(pt.m_index0);
            Collider* c1 = s1->ColliderAt(pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            uint32_t i0 = idOf(*c0), i1 = idOf(*c1);
            // Bullet may list the two bodies in either order; sorting by id gives the pair the
            // same key each step. Ids 7 and 3 give 3 in the high half and 7 in the low half.
            if (i0 > i1) {
                std::swap(i0, i1);
                std::swap(c0, c1);
            }
            Pair p;
            p.key = (static_cast<uint64_t>(i0) << 32) | i1;
            p.a = c0;
            p.b = c1;
            p.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            p.depth = d;
            (trigger ? scratchTrigger_ : scratchSolid_).push_back(p);
        }
    }
    SortUnique(scratchSolid_);
    SortUnique(scratchTrigger_);

    // These must run before the swaps, while touching_ and overlapping_ still hold the previous
    // step.
    Difference(scratchSolid_, touching_, began_);
    Difference(scratchTrigger_, overlapping_, entered_);
    // Exited pairs are copied from the old list, so they carry the point and depth of their last
    // overlapping step.
    Difference(overlapping_, scratchTrigger_, exited_);
    touching_.swap(scratchSolid_);
    overlapping_.swap(scratchTrigger_);
}

bool ContactTracker::IsTouching(uint64_t key) const { return Contains(touching_, key); }
bool ContactTracker::IsOverlapping(uint64_t key) const { return Contains(overlapping_, key); }

std::vector<ContactTracker::Pair> ContactTracker::Forget(const Collider& c) {
    auto involves = [&c](const Pair& p) { return p.a == &c || p.b == &c; };
    std::vector<Pair> ended;
    // Collected before the erase, which would lose them. Solid pairs are dropped without being
    // reported, and a queued event that looks up a forgotten pair then fails its check.
    for (const Pair& p : overlapping_)
        if (involves(p)) ended.push_back(p);
    std::erase_if(overlapping_, involves);
    std::erase_if(touching_, involves);
    return ended;
}

}  // namespace ss::bullet
