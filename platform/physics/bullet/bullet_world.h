#pragma once
// Bullet's own world: collision configuration, dispatcher, broadphase, solver and the discrete
// dynamics world, built together. Gravity is left at zero (each body gets its own) and static
// colliders update their bounds only when they are moved. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

namespace ss::bullet {

class BulletWorld {
 public:
    // `filter` decides which pairs of objects the broadphase reports; it must outlive the world.
    explicit BulletWorld(btOverlapFilterCallback& filter);
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    btDiscreteDynamicsWorld& World() { return world_; }
    btCollisionDispatcher& Dispatcher() { return dispatcher_; }

 private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
};

}  // namespace ss::bullet
