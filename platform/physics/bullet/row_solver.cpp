#include "platform/physics/bullet/row_solver.h"

#include <xmmintrin.h>

#include <cmath>

namespace ss::bullet {
namespace {

__m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// x, y and z of v; the fourth float stays as it was.
void Store3(btVector3& to, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(to.m_floats), v);
    _mm_store_ss(to.m_floats + 2, _mm_movehl_ps(v, v));
}

// A body's velocity changes so far in the solve.
struct Delta {
    __m128 linear, angular;
};

Delta LoadDelta(btSolverBody& body) {
    return {Load(body.internalGetDeltaLinearVelocity()), Load(body.internalGetDeltaAngularVelocity())};
}

void StoreDelta(btSolverBody& body, const Delta& d) {
    Store3(body.internalGetDeltaLinearVelocity(), d.linear);
    Store3(body.internalGetDeltaAngularVelocity(), d.angular);
}

// The row's impulse change for the bodies' velocity changes so far, clamped to its limits; the
// row's accumulated impulse is updated.
btScalar RowImpulse(const btSolverConstraint& c, const Delta& a, const Delta& b) {
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    // The four dot products side by side: the products transposed into x, y and z rows, each
    // lane summed (x + y) + z, as one dot product alone rounds.
    const __m128 p0 = _mm_mul_ps(Load(c.m_contactNormal1), a.linear);
    const __m128 p1 = _mm_mul_ps(Load(c.m_relpos1CrossNormal), a.angular);
    const __m128 p2 = _mm_mul_ps(Load(c.m_contactNormal2), b.linear);
    const __m128 p3 = _mm_mul_ps(Load(c.m_relpos2CrossNormal), b.angular);
    const __m128 lo01 = _mm_unpacklo_ps(p0, p1), lo23 = _mm_unpacklo_ps(p2, p3);
    const __m128 hi01 = _mm_unpackhi_ps(p0, p1), hi23 = _mm_unpackhi_ps(p2, p3);
    const __m128 dots = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(lo01, lo23), _mm_movehl_ps(lo23, lo01)),
                                   _mm_movelh_ps(hi01, hi23));
    // Linear plus angular for each body: lanes 0 and 2.
    const __m128 sums = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
    const btScalar deltaVel1Dotn = _mm_cvtss_f32(sums);
    const btScalar deltaVel2Dotn = _mm_cvtss_f32(_mm_movehl_ps(sums, sums));
    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;

    const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
    if (sum < c.m_lowerLimit) {
        deltaImpulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (sum > c.m_upperLimit) {
        deltaImpulse = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    return deltaImpulse;
}

// linear += (normal · invMass) · impulse · linearFactor, angular += (angularFactor · impulse) ·
// angularComponent, each product in Bullet's order.
void Push(const btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
          btScalar impulse, Delta& d) {
    const __m128 i = _mm_set1_ps(impulse);
    d.linear = _mm_add_ps(d.linear,
                          _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), i),
                                     Load(body.m_linearFactor)));
    d.angular =
        _mm_add_ps(d.angular, _mm_mul_ps(_mm_mul_ps(Load(body.m_angularFactor), i), Load(angularComponent)));
}

// What the solver folds into its residual; taken in double, as Bullet does.
btScalar Residual(btScalar deltaImpulse, const btSolverConstraint& c) {
    return deltaImpulse * (1. / c.m_jacDiagABInv);
}

}  // namespace

btScalar RowSolver::SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    Delta a = LoadDelta(bodyA);
    Delta b = LoadDelta(bodyB);
    const btScalar deltaImpulse = RowImpulse(c, a, b);
    if (bodyA.m_originalBody) {
        Push(bodyA, c.m_contactNormal1, c.m_angularComponentA, deltaImpulse, a);
        StoreDelta(bodyA, a);
    }
    if (bodyB.m_originalBody) {
        b = LoadDelta(bodyB);  // the same body as A sees A's share first
        Push(bodyB, c.m_contactNormal2, c.m_angularComponentB, deltaImpulse, b);
        StoreDelta(bodyB, b);
    }
    return Residual(deltaImpulse, c);
}

btScalar RowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                 btPersistentManifold** manifolds, int numManifolds,
                                                 btTypedConstraint** constraints, int numConstraints,
                                                 const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    setConstraintRowSolverGeneric(&RowSolver::SolveRow);
    return r;
}

btScalar RowSolver::SolveJointRows(int iteration) {
    // A joint's rows follow one another and act on the same two bodies, so their velocity
    // changes stay in registers until a row on other bodies comes.
    btScalar leastSquaresResidual = 0;
    btSolverBody* bodyA = nullptr;
    btSolverBody* bodyB = nullptr;
    int idA = -1, idB = -1;
    bool movesA = false, movesB = false;
    Delta a{}, b{};
    auto flush = [&] {
        if (movesA) StoreDelta(*bodyA, a);
        if (movesB) StoreDelta(*bodyB, b);
        movesA = movesB = false;
        idA = idB = -1;
    };
    const int rows = m_tmpSolverNonContactConstraintPool.size();
    for (int j = 0; j < rows; ++j) {
        const btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        if (iteration >= c.m_overrideNumSolverIterations) continue;
        if (c.m_solverBodyIdA != idA || c.m_solverBodyIdB != idB) {
            flush();
            if (c.m_solverBodyIdA == c.m_solverBodyIdB) {  // one body on both sides: through memory
                btSolverBody& body = m_tmpSolverBodyPool[c.m_solverBodyIdA];
                const btScalar residual = SolveRow(body, body, c);
                leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
                continue;
            }
            idA = c.m_solverBodyIdA;
            idB = c.m_solverBodyIdB;
            bodyA = &m_tmpSolverBodyPool[idA];
            bodyB = &m_tmpSolverBodyPool[idB];
            movesA = bodyA->m_originalBody != nullptr;
            movesB = bodyB->m_originalBody != nullptr;
            a = LoadDelta(*bodyA);
            b = LoadDelta(*bodyB);
        }
        const btScalar deltaImpulse = RowImpulse(c, a, b);
        if (movesA) Push(*bodyA, c.m_contactNormal1, c.m_angularComponentA, deltaImpulse, a);
        if (movesB) Push(*bodyB, c.m_contactNormal2, c.m_angularComponentB, deltaImpulse, b);
        const btScalar residual = Residual(deltaImpulse, c);
        leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
    }
    flush();
    return leastSquaresResidual;
}

btScalar RowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                         btPersistentManifold** manifolds, int numManifolds,
                                         btTypedConstraint** constraints, int numConstraints,
                                         const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    if (info.m_solverMode & SOLVER_RANDMIZE_ORDER)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies,
                                                                         manifolds, numManifolds, constraints,
                                                                         numConstraints, info, debugDrawer);

    // Bullet's order: every joint row, then the constraints that solve themselves (none of ours
    // does), then contacts and their friction.
    const btScalar joints = SolveJointRows(iteration);
    const bool contacts =
        iteration < info.m_numIterations &&
        (m_tmpSolverContactConstraintPool.size() > 0 || m_tmpSolverContactFrictionConstraintPool.size() > 0 ||
         m_tmpSolverContactRollingFrictionConstraintPool.size() > 0);
    if (!contacts) {
        if (iteration < info.m_numIterations) {
            for (int j = 0; j < numConstraints; ++j) {
                btTypedConstraint& constraint = *constraints[j];
                if (!constraint.isEnabled()) continue;
                const int idA = getOrInitSolverBody(constraint.getRigidBodyA(), info.m_timeStep);
                const int idB = getOrInitSolverBody(constraint.getRigidBodyB(), info.m_timeStep);
                constraint.solveConstraintObsolete(m_tmpSolverBodyPool[idA], m_tmpSolverBodyPool[idB],
                                                   info.m_timeStep);
            }
        }
        return joints;
    }
    // Bullet's own sweep does the rest, with the joint rows (done) hidden from it.
    const int rows = m_tmpSolverNonContactConstraintPool.size();
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
    const btScalar rest = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
        debugDrawer);
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(rows);
    // Bullet folds all rows into one residual with btMax, which forgets a NaN (an empty joint
    // row's) at the next row; contact rows always have a mass, so their residuals are numbers.
    return std::isnan(joints) ? rest : btMax(joints, rest);
}

}  // namespace ss::bullet
