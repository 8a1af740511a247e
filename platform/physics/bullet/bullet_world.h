#pragma once
// Bullet's own world: collision configuration, dispatcher, broadphase, solver and the discrete
// dynamics world (one that caps each body's spin within the step), built together. Gravity is
// left at zero (each body gets its own) and static colliders update their bounds only when they
// are moved. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/physics/bullet/row_solver.h"
#include "platform/physics/bullet/spin_capped_world.h"

namespace ss::bullet {

class BulletWorld {
 public:
    // `filter` decides which pairs of objects the broadphase reports; it must outlive the world.
    explicit BulletWorld(btOverlapFilterCallback& filter);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    btDiscreteDynamicsWorld& World() { return parts_->world; }
    btCollisionDispatcher& Dispatcher() { return parts_->dispatcher; }

    // Throws the world away and builds a fresh one: Bullet keeps history of its own (broadphase
    // tree and pair ids, the solver's pools), so only a new world behaves exactly like the first.
    // Nothing may be in the old world.
    void Renew();

 private:
    struct Parts {
        explicit Parts(btOverlapFilterCallback& filter);
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher;
        btDbvtBroadphase broadphase;
        RowSolver solver;
        SpinCappedWorld world;
    };
    btOverlapFilterCallback& filter_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ss::bullet
