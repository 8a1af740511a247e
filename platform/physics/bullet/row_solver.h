#pragma once
// Bullet's sequential impulse solver with our own inner step for one constraint row (a joint
// axis, a drive, a contact's friction), the step that runs most often in a physics step: ten
// sweeps over every row of the figure. It rounds exactly as Bullet's own scalar version does,
// operation for operation, so the simulation does not change by a bit; the velocity updates are
// done four lanes at a time, and a joint's rows keep their bodies' velocities in registers.
// Private to platform/physics.
#include <btBulletDynamicsCommon.h>

namespace ss::bullet {

class RowSolver : public btSequentialImpulseConstraintSolver {
 public:
    // Bullet's btSingleConstraintRowSolver for rows with a lower and an upper limit.
    static btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c);

 protected:
    // Bullet picks its own row functions again whenever the solver mode changes, here.
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
    // One sweep over every row: the joint rows here, then Bullet's own sweep for the contacts,
    // if any touch the island.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

 private:
    // The joint rows of one sweep; their residual.
    btScalar SolveJointRows(int iteration);
};

}  // namespace ss::bullet
