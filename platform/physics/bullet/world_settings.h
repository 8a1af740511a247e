#pragma once
// What the whole simulation shares and code may ask about: gravity, the fixed step length and
// the layer matrix, from the scene's PhysicsSettings while one is in use and from code
// otherwise. A change of the layer matrix is noted so the next step re-pairs every object.
// Private to platform/physics.
#include <utility>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/physics/bullet/collision_rules.h"

namespace ss {
class PhysicsSettings;
}

namespace ss::bullet {

class WorldSettings {
 public:
    WorldSettings();

    Vec3 Gravity() const { return gravity_; }
    // Ignores a gravity that is not finite, with a warning.
    void SetGravity(Vec3 gravity);
    CollisionRules& Rules() { return rules_; }
    const CollisionRules& Rules() const { return rules_; }
    void SetLayersCollide(int a, int b, bool collide);
    void ResetLayers();

    // The scene's settings take over at once, and are followed at every step while in use.
    void Use(const PhysicsSettings& settings);
    // Back to the defaults, if `settings` is the one in use.
    void Drop(const PhysicsSettings& settings);
    void FollowChanges();

    // The layer matrix changed since the objects were last paired.
    bool LayersChanged() const { return layersChanged_; }
    void LayersApplied() { layersChanged_ = false; }

 private:
    void Apply(const PhysicsSettings& s);
    void RestoreDefaults();

    CollisionRules rules_;
    Vec3 gravity_;
    bool layersChanged_ = false;
    const PhysicsSettings* settings_ = nullptr;
    struct {
        Vec3 gravity;
        float fixedTimestep = 0;
        std::vector<std::pair<int, int>> pairs;
    } applied_;
};

}  // namespace ss::bullet
