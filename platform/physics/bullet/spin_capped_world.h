#pragma once
// Bullet's discrete dynamics world with a cap on each dynamic body's angular speed (the
// RigidBody's maxAngularVelocity, kept on its SimObject) that holds within the step: a body
// turning near or past its cap gets a SpinCapRow for the step, so the solver settles its spin
// together with its joints and contacts; whatever is left above the cap (a turn about another
// axis) is cut before the bodies move. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/bullet/spin_cap_row.h"

namespace ss::bullet {

class SpinCappedWorld : public btDiscreteDynamicsWorld {
 public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    ~SpinCappedWorld() override;

    // The angular velocity of `body` cut to `cap` (rad/s), its direction kept.
    static void CapSpin(btRigidBody& body, float cap);

 protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;
    // Predictive contacts serve bodies with continuous collision detection; without any, Bullet
    // would still move every body ahead once more only to drop the result.
    void createPredictiveContacts(btScalar timeStep) override;

 private:
    std::vector<std::unique_ptr<SpinCapRow>> rows_;  // this step's
};

}  // namespace ss::bullet
