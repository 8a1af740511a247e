#pragma once
// Turns Bullet's contact manifolds into pairs of colliders, step by step: which solid pairs
// started touching and which trigger overlaps started, go on and ended. Pairs are ordered by
// the colliders' ids, so the callbacks come in the same order on every run. Private to
// platform/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "platform/math/vec3.h"

namespace ss {
class Collider;
}

namespace ss::bullet {

class ContactTracker {
 public:
    // Solid colliders closer than this count as touching (Bullet keeps points a little apart).
    static constexpr float kContactOffset = 0.01f;

    struct Pair {
        uint64_t key = 0;       // lower id in the high half
        Collider* a = nullptr;  // the collider with the lower id
        Collider* b = nullptr;
        Vec3 point;       // world space, deepest point of the pair
        float depth = 0;  // its signed distance (negative: overlapping)
    };
    using IdOf = uint32_t (*)(const Collider&);

    // Reads the manifolds left by the step just taken.
    void Update(btDispatcher& dispatcher, IdOf idOf);
    const std::vector<Pair>& Began() const { return began_; }
    const std::vector<Pair>& Entered() const { return entered_; }
    const std::vector<Pair>& Overlapping() const { return overlapping_; }
    const std::vector<Pair>& Exited() const { return exited_; }
    bool IsTouching(uint64_t key) const;
    bool IsOverlapping(uint64_t key) const;

    // Ends every pair of a collider that leaves the simulation; gives back its trigger
    // overlaps, which get exit callbacks.
    std::vector<Pair> Forget(const Collider& c);
    size_t TouchingCount() const { return touching_.size(); }

 private:
    std::vector<Pair> touching_, overlapping_;
    std::vector<Pair> began_, entered_, exited_;
    std::vector<Pair> scratchSolid_, scratchTrigger_;
};

}  // namespace ss::bullet
