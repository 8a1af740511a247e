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
        btScalar appliedImpulse;  // handed back to Bullet's row when the solve ends
        double inverseJacDiag;    // Bullet takes the residual in double
        int iterations;
        int bodyA, bodyB;
        int pair;                 // into pairs_
        btSolverConstraint* row;  // Bullet's
    };
    // How a row's impulse reaches the velocities: factors of one drop out of Bullet's products
    // exactly; so do angular factors of one when only linear axes are frozen. A static side or
    // a frozen angular axis takes Bullet's full products, and a static body is left as it is.
    enum class PushKind { kPlain, kLinearFactors, kFull };
    // The two bodies of a run of rows, as the rows need them: factors by axis (lanes as in a
    // packed row) and which sides move.
    struct alignas(16) BodyPair {
        __m128 factorX, factorY, factorZ, moves;
        btSolverBody* a;
        btSolverBody* b;
        bool movesA, movesB;
        PushKind push;
    };

    void ConvertJoint(btSolverConstraint* rows, PackedRow* packed, btTypedConstraint& constraint, int numRows,
                      int idA, int idB, const btContactSolverInfo& info);
    void FinishJointRows(btSolverConstraint* rows, PackedRow* packed, int numRows,
                         const btTypedConstraint& constraint, int idA, int idB, btScalar damping);
    void PackJointRows();
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;
    // The joint rows of one sweep; their residual.
    btScalar SolveJointRows(int iteration);

    // Grown, never shrunk: islands of every size take turns, and new rows would be zeroed.
    std::vector<PackedRow> packed_;
    std::vector<BodyPair> pairs_;
    size_t packedRows_ = 0, pairCount_ = 0;
};

}  // namespace ss::bullet
