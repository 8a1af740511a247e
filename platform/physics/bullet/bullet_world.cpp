#include "platform/physics/bullet/bullet_world.h"

namespace ss::bullet {

namespace {

// Bullet's default pools hold 4096 manifolds and collision algorithms, some 4 MB that each new
// world writes through page by page; our scenes have a few dozen touching pairs at a time. A
// pool that runs out takes further ones from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace

BulletWorld::Parts::Parts(btOverlapFilterCallback& filter)
    : config(PoolSizes()), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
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
