#pragma once
// Bullet's sequential impulse solver with our own inner step for one constraint row (a joint
// axis, a drive, a contact's friction), the step that runs most often in a physics step: ten
// sweeps over every row of the figure. It rounds exactly as Bullet's own scalar version does,
// operation for operation, so the simulation does not change by a bit. The joint rows are packed
// once per solve, side by side by axis (x of the four Jacobian parts in one register, y in the
// next, z in the third), so the four dot products and the four velocity updates of a row are
// three lanes-wide operations each; a joint's rows keep their bodies' velocities in registers.
// Private to platform/physics.
#include <btBulletDynamicsCommon.h>
#include <xmmintrin.h>

#include <vector>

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
    // Bullet's joint set-up, row for row, with the last pass over a joint's rows (their angular
    // components, inverse masses and right-hand sides) done four rows at a time.
    void convertJoints(btTypedConstraint** constraints, int numConstraints,
                       const btContactSolverInfo& info) override;
    // One sweep over every row: the joint rows here, then Bullet's own sweep for the contacts,
    // if any touch the island.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

 private:
    // One joint row, packed. Lanes 0 to 3 of x, y and z: the row's linear part on body A, its
    // angular part on A, the linear and angular parts on B. Lanes of push: what one unit of
    // impulse adds to each of those velocities (normal times inverse mass, Bullet's angular
    // components).
    struct alignas(16) PackedRow {
        __m128 x, y, z;
        __m128 pushX, pushY, pushZ;
        btScalar rhs, cfm, jacDiagABInv, lowerLimit, upperLimit;
        double inverseJacDiag;  // Bullet takes the residual in double
        int iterations;
        int bodyA, bodyB;
        btSolverConstraint* row;  // Bullet's, which keeps the accumulated impulse
    };

    void ConvertJoint(btSolverConstraint* rows, btTypedConstraint& constraint, int numRows, int idA, int idB,
                      const btContactSolverInfo& info);
    void FinishJointRows(btSolverConstraint* rows, int numRows, const btTypedConstraint& constraint, int idA,
                         int idB, btScalar damping);
    void PackJointRows();
    // The joint rows of one sweep; their residual.
    btScalar SolveJointRows(int iteration);

    std::vector<PackedRow> packed_;
};

}  // namespace ss::bullet
