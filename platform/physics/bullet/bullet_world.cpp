#include "platform/physics/bullet/bullet_world.h"

namespace ss::bullet {

BulletWorld::Parts::Parts(btOverlapFilterCallback& filter)
    : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);   // static colliders are updated when moved
    world.setGravity(btVector3(0, 0, 0));  // each body gets its own, see Stepper::ApplyBodyFields
}

BulletWorld::BulletWorld(btOverlapFilterCallback& filter)
    : filter_(filter), parts_(std::make_unique<Parts>(filter)) {}

BulletWorld::~BulletWorld() = default;

void BulletWorld::Renew() {
    parts_.reset();
    parts_ = std::make_unique<Parts>(filter_);
}

}  // namespace ss::bullet
