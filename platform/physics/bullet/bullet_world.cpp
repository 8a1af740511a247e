#include "platform/physics/bullet/bullet_world.h"

namespace ss::bullet {

BulletWorld::BulletWorld(btOverlapFilterCallback& filter)
    : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.getPairCache()->setOverlapFilterCallback(&filter);
    world_.setForceUpdateAllAabbs(false);   // static colliders are updated when moved
    world_.setGravity(btVector3(0, 0, 0));  // each body gets its own, see Stepper::ApplyBodyFields
}

}  // namespace ss::bullet
