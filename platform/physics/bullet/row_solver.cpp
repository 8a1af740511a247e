/*
 * Solves joint rows with SSE code of its own and leaves contact rows to Bullet's sweep. During
 * set-up convertJoints fills each joint's Bullet rows and, at the same index, their packed copies;
 * once the base set-up returns, PackJointRows ties runs of packed rows to their body pairs. Each
 * solveSingleIteration then sweeps the packed rows before the contacts, and
 * solveGroupCacheFriendlyFinish copies the impulses back into Bullet's rows. The solver bodies'
 * velocity changes are the state shared with Bullet's sweep, so registers must be written back
 * before anything else reads them. Sums and products keep a fixed order throughout because
 * regrouping them would change the rounding.
 */
#include "platform/physics/bullet/row_solver.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace ss::bullet {
namespace {

// Reads all four floats without needing alignment. The fourth lane goes through the arithmetic
// too, but callers drop it in a transpose or in Store3.
__m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// x, y and z of v; the fourth float stays as it was.
void Store3(btVector3& to, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(to.m_floats), v);
    // movehl brings z down to lane 0, the one lane a scalar store writes.
    _mm_store_ss(to.m_floats + 2, _mm_movehl_ps(v, v));
}

// A body's velocity changes so far in the solve.
struct Delta {
    __m128 linear, angular;
};

// A copy, not a view: changes to it reach the body only through StoreDelta.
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
    // The cfm term softens the row: the more impulse it already holds, the less it asks for. With
    // m_rhs 2, m_appliedImpulse 1 and m_cfm 0.1 the change starts at 1.9.
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    // The four dot products side by side: the products transposed into x, y and z rows, each
    // lane summed (x + y) + z, as one dot product alone rounds.
    const __m128 p0 = _mm_mul_ps(Load(c.m_contactNormal1), a.linear);
    const __m128 p1 = _mm_mul_ps(Load(c.m_relpos1CrossNormal), a.angular);
    const __m128 p2 = _mm_mul_ps(Load(c.m_contactNormal2), b.linear);
    const __m128 p3 = _mm_mul_ps(Load(c.m_relpos2CrossNormal), b.angular);
    // Unpacking pairs the products as x0 x1 y0 y1 and x2 x3 y2 y3; the movelh and movehl below
    // join these into a full x row and a full y row. The high halves give the z row, and their w
    // parts are left out.
    const __m128 lo01 = _mm_unpacklo_ps(p0, p1), lo23 = _mm_unpacklo_ps(p2, p3);
    const __m128 hi01 = _mm_unpackhi_ps(p0, p1), hi23 = _mm_unpackhi_ps(p2, p3);
    const __m128 dots = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(lo01, lo23), _mm_movehl_ps(lo23, lo01)),
                                   _mm_movelh_ps(hi01, hi23));
    // Linear plus angular for each body: lanes 0 and 2.
    const __m128 sums = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
    const btScalar deltaVel1Dotn = _mm_cvtss_f32(sums);
    const btScalar deltaVel2Dotn = _mm_cvtss_f32(_mm_movehl_ps(sums, sums));
    // Two separate subtractions: adding the two velocities first could round differently. Going on
    // from 1.9 with m_jacDiagABInv 0.5 and velocities 1 and 0.4, the change becomes 1.4, then 1.2.
    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;

    const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
    // The limits bound the accumulated impulse, not the single change, so a later sweep can take
    // back what an earlier one gave. With 1 applied, a change of 1.2 and an upper limit of 2, the
    // sum 2.2 is cut to 2 and the change returned is 1.
    if (sum < c.m_lowerLimit) {
        // The change is worked out before m_appliedImpulse is overwritten; the other way round it
        // would come out as 0.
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
    // Only d changes; the body supplies its inverse mass and factors. A factor of 0 on an axis
    // cancels that axis's change.
    const __m128 i = _mm_set1_ps(impulse);
    d.linear = _mm_add_ps(d.linear,
                          _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), i),
                                     Load(body.m_linearFactor)));
    d.angular =
        _mm_add_ps(d.angular, _mm_mul_ps(_mm_mul_ps(Load(body.m_angularFactor), i), Load(angularComponent)));
}

// What the solver folds into its residual; taken in double, as Bullet does.
btScalar Residual(btScalar deltaImpulse, const btSolverConstraint& c) {
    // Dividing by the effective mass turns an impulse back into a velocity error: 3 with
    // m_jacDiagABInv 0.5 gives 6. For a row whose m_jacDiagABInv is 0, a zero impulse gives NaN
    // and any other an infinity.
    return deltaImpulse * (1. / c.m_jacDiagABInv);
}

// Lanes of all ones where `on`.
__m128 Mask(bool l0, bool l1, bool l2, bool l3) {
    // _mm_set_epi32 takes the highest lane first, hence the reversed arguments; -1 sets every bit
    // of a lane.
    const __m128i m = _mm_set_epi32(l3 ? -1 : 0, l2 ? -1 : 0, l1 ? -1 : 0, l0 ? -1 : 0);
    return _mm_castsi128_ps(m);
}

// Works bit by bit, so each mask lane must be all ones or all zeros; anything between would mix
// the bits of two floats.
__m128 Select(__m128 mask, __m128 on, __m128 off) {
    return _mm_or_ps(_mm_and_ps(mask, on), _mm_andnot_ps(mask, off));
}

}  // namespace

// Works through memory on one row: both bodies' changes are read, one impulse is found from them,
// and each body that has an m_originalBody is pushed and stored. The running impulse is kept in c
// itself, whose m_appliedImpulse can be written through the const reference.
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

// The base call comes first because it converts the joints, which fills the rows and solver bodies
// that PackJointRows reads.
btScalar RowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                 btPersistentManifold** manifolds, int numManifolds,
                                                 btTypedConstraint** constraints, int numConstraints,
                                                 const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Set after the base set-up, which may choose a row function itself and would replace one
    // installed earlier.
    setConstraintRowSolverGeneric(&RowSolver::SolveRow);
    // With packedRows_ at 0, solveGroupCacheFriendlyFinish copies nothing back, so the impulses
    // Bullet's sweep leaves in its own rows stand.
    if (info.m_solverMode & SOLVER_RANDMIZE_ORDER)
        packedRows_ = 0;  // Bullet's own sweep takes the rows in an order of its own
    else
        PackJointRows();
    return r;
}

btScalar RowSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                  const btContactSolverInfo& info) {
    // Has to run before the base call, which takes the joints' results from Bullet's rows.
    for (size_t j = 0; j < packedRows_; ++j) {
        const PackedRow& p = packed_[j];
        // Rows with one body on both sides were solved by SolveRow straight in Bullet's row. Their
        // packed impulse is still 0, and copying it would wipe the result.
        if (p.bodyA != p.bodyB) p.row->m_appliedImpulse = p.appliedImpulse;
    }
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

// Two passes: the first asks each joint for its row count so the pools can be sized once, the
// second fills the rows. A joint's rows are contiguous, in the order of the constraints array.
void RowSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                              const btContactSolverInfo& info) {
    for (int j = 0; j < numConstraints; ++j) {
        constraints[j]->buildJacobian();
        constraints[j]->internalSetAppliedImpulse(0.0f);
    }
    int totalRows = 0;
    m_tmpConstraintSizesPool.resizeNoInitialize(numConstraints);
    for (int i = 0; i < numConstraints; ++i) {
        btTypedConstraint::btConstraintInfo1& info1 = m_tmpConstraintSizesPool[i];
        // Cleared for disabled joints as well, so a joint that gets no rows in this solve does not
        // go on reporting an earlier force.
        if (btJointFeedback* fb = constraints[i]->getJointFeedback()) {
            fb->m_appliedForceBodyA.setZero();
            fb->m_appliedTorqueBodyA.setZero();
            fb->m_appliedForceBodyB.setZero();
            fb->m_appliedTorqueBodyB.setZero();
        }
        if (constraints[i]->isEnabled()) {
            constraints[i]->getInfo1(&info1);
        } else {
            // Zero rows makes the second pass skip the joint without taking any space in the pool.
            info1.m_numConstraintRows = 0;
            info1.nub = 0;
        }
        totalRows += info1.m_numConstraintRows;
    }
    // Sized before any row is converted: packed rows keep pointers into this pool, and growing it
    // later would leave them dangling.
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(totalRows);
    // Three spare entries, because FinishJointRows writes packed rows in whole groups of four.
    // With 5 rows in total in one joint, the groups start at 0 and 4 and the second writes entries
    // 4 to 7, which needs 8.
    if (packed_.size() < static_cast<size_t>(totalRows) + 3)
        packed_.resize(static_cast<size_t>(totalRows) + 3);
    int currentRow = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int numRows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (numRows) {
            btTypedConstraint& constraint = *constraints[i];
            // Indices are passed on rather than pointers, as a body not yet in the solver body
            // pool is added to it here.
            const int idA = getOrInitSolverBody(constraint.getRigidBodyA(), info.m_timeStep);
            const int idB = getOrInitSolverBody(constraint.getRigidBodyB(), info.m_timeStep);
            ConvertJoint(&m_tmpSolverNonContactConstraintPool[currentRow],
                         &packed_[static_cast<size_t>(currentRow)], constraint, numRows, idA, idB, info);
        }
        currentRow += numRows;
    }
}

void RowSolver::ConvertJoint(btSolverConstraint* rows, PackedRow* packed, btTypedConstraint& constraint,
                             int numRows, int idA, int idB, const btContactSolverInfo& info) {
    // A positive override on the joint replaces the solver's count, even when it is smaller. The
    // largest count met is kept in m_maxOverrideNumSolverIterations, so that the solve runs long
    // enough for the joint that wants the most sweeps.
    const int iterations = constraint.getOverrideNumSolverIterations() > 0
                               ? constraint.getOverrideNumSolverIterations()
                               : info.m_numIterations;
    if (iterations > m_maxOverrideNumSolverIterations) m_maxOverrideNumSolverIterations = iterations;
    for (int j = 0; j < numRows; ++j) {
        btSolverConstraint& r = rows[j];
        // The pool was resized without initialising, and getInfo2 need not write every field, so
        // whatever it leaves alone must read as zero. The limits are the exception: they start
        // unbounded, and a joint narrows them where it wants.
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.m_lowerLimit = -SIMD_INFINITY;
        r.m_upperLimit = SIMD_INFINITY;
        r.m_appliedImpulse = 0.f;
        r.m_appliedPushImpulse = 0.f;
        r.m_solverBodyIdA = idA;
        r.m_solverBodyIdB = idB;
        r.m_overrideNumSolverIterations = iterations;
    }
    btTypedConstraint::btConstraintInfo2 info2;
    info2.fps = 1.f / info.m_timeStep;
    info2.erp = info.m_erp;
    info2.m_J1linearAxis = rows->m_contactNormal1;
    info2.m_J1angularAxis = rows->m_relpos1CrossNormal;
    info2.m_J2linearAxis = rows->m_contactNormal2;
    info2.m_J2angularAxis = rows->m_relpos2CrossNormal;
    // The stride from one row to the next, counted in floats. The pointers in info2 aim at fields
    // of the first row, so adding j times rowskip lands on the same field of row j.
    info2.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
    // The joint writes its wanted velocity into m_rhs; FinishJointRows later turns that into an
    // impulse in the same field.
    info2.m_constraintError = &rows->m_rhs;
    rows->m_cfm = info.m_globalCfm;
    info2.m_damping = info.m_damping;
    info2.cfm = &rows->m_cfm;
    info2.m_lowerLimit = &rows->m_lowerLimit;
    info2.m_upperLimit = &rows->m_upperLimit;
    info2.m_numIterations = info.m_numIterations;
    constraint.getInfo2(&info2);
    // The damping is read back from info2 after getInfo2, so a joint that changed it there gets
    // its own value.
    FinishJointRows(rows, packed, numRows, constraint, idA, idB, info2.m_damping);
}

namespace {

// x, y and z of four vectors, lane by lane; a missing vector reads as zero.
struct Lanes {
    __m128 x, y, z;
};

template <typename Field>
Lanes Gather(const btSolverConstraint* rows, int count, Field field) {
    __m128 v[4];
    // Stops at count because the rows behind belong to the next joint or lie past the end of the
    // pool.
    for (int k = 0; k < 4; ++k) v[k] = k < count ? Load(rows[k].*field) : _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    return {v[0], v[1], v[2]};
}

// The fourth float is left 0, as Bullet's products leave it.
template <typename Field>
void Scatter(btSolverConstraint* rows, int count, Field field, const Lanes& l) {
    // Bullet's pool has no spare rows, so unlike the packed rows only count of them are written.
    // The first is written without a test, so count must be at least 1.
    __m128 v0 = l.x, v1 = l.y, v2 = l.z, v3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
    _mm_storeu_ps((rows[0].*field).m_floats, v0);
    if (count > 1) _mm_storeu_ps((rows[1].*field).m_floats, v1);
    if (count > 2) _mm_storeu_ps((rows[2].*field).m_floats, v2);
    if (count > 3) _mm_storeu_ps((rows[3].*field).m_floats, v3);
}

__m128 Splat(btScalar s) { return _mm_set1_ps(s); }

// a · v per lane, rounded as one dot product: (x + y) + z.
__m128 Dot(const btVector3& a, const Lanes& v) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(a.x()), v.x), _mm_mul_ps(Splat(a.y()), v.y)),
                      _mm_mul_ps(Splat(a.z()), v.z));
}
__m128 Dot(const Lanes& a, const Lanes& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

// Each row of the matrix gives one axis of all four results at once.
Lanes Times(const btMatrix3x3& m, const Lanes& v) { return {Dot(m[0], v), Dot(m[1], v), Dot(m[2], v)}; }
Lanes Times(const Lanes& v, const btVector3& f) {
    return {_mm_mul_ps(v.x, Splat(f.x())), _mm_mul_ps(v.y, Splat(f.y())), _mm_mul_ps(v.z, Splat(f.z()))};
}
Lanes Times(const Lanes& v, btScalar s) {
    return {_mm_mul_ps(v.x, Splat(s)), _mm_mul_ps(v.y, Splat(s)), _mm_mul_ps(v.z, Splat(s))};
}

}  // namespace

// Turns the raw rows from getInfo2 into solvable ones and writes the packed copies alongside:
// limits cut to the breaking threshold, angular components, effective mass, then the right-hand
// side as an impulse. It must run exactly once per joint and solve, since m_rhs is scaled in
// place.
void RowSolver::FinishJointRows(btSolverConstraint* rows, PackedRow* packed, int numRows,
                                const btTypedConstraint& constraint, int idA, int idB, btScalar damping) {
    const btRigidBody& rbA = constraint.getRigidBodyA();
    const btRigidBody& rbB = constraint.getRigidBodyB();
    const btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    const btScalar threshold = constraint.getBreakingImpulseThreshold();
    for (int j = 0; j < numRows; ++j) {
        btSolverConstraint& r = rows[j];
        // No row may carry more than the joint's breaking impulse. With a threshold of 50,
        // unbounded limits become -50 and 50, while limits of -5 and 5 stay.
        if (r.m_upperLimit >= threshold) r.m_upperLimit = threshold;
        if (r.m_lowerLimit <= -threshold) r.m_lowerLimit = -threshold;
        r.m_originalContactPoint = const_cast<btTypedConstraint*>(&constraint);
    }
    const btVector3 zero(0, 0, 0);
    // The velocity the row has to correct includes what this step's external forces add. A solver
    // body without m_originalBody contributes no such part.
    const btVector3 velocityA =
        rbA.getLinearVelocity() + (bodyA.m_originalBody ? bodyA.m_externalForceImpulse : zero);
    const btVector3 spinA =
        rbA.getAngularVelocity() + (bodyA.m_originalBody ? bodyA.m_externalTorqueImpulse : zero);
    const btVector3 velocityB =
        rbB.getLinearVelocity() + (bodyB.m_originalBody ? bodyB.m_externalForceImpulse : zero);
    const btVector3 spinB =
        rbB.getAngularVelocity() + (bodyB.m_originalBody ? bodyB.m_externalTorqueImpulse : zero);
    const btMatrix3x3& inertiaA = rbA.getInvInertiaTensorWorld();
    const btMatrix3x3& inertiaB = rbB.getInvInertiaTensorWorld();
    // -0.0f has only its sign bit set, so and-not with it gives an absolute value.
    const __m128 signBit = _mm_set1_ps(-0.0f);
    for (int k = 0; k < numRows; k += 4) {
        btSolverConstraint* group = rows + k;
        // Six rows make a group of four and a group of two.
        const int count = std::min(4, numRows - k);
        const Lanes torqueA = Gather(group, count, &btSolverConstraint::m_relpos1CrossNormal);
        const Lanes normalA = Gather(group, count, &btSolverConstraint::m_contactNormal1);
        const Lanes torqueB = Gather(group, count, &btSolverConstraint::m_relpos2CrossNormal);
        const Lanes normalB = Gather(group, count, &btSolverConstraint::m_contactNormal2);
        // Kept apart from angularA because the effective mass below is summed without the angular
        // factors, while the pushes need them.
        const Lanes turnA = Times(inertiaA, torqueA);
        const Lanes turnB = Times(inertiaB, torqueB);
        const Lanes angularA = Times(turnA, rbA.getAngularFactor());
        const Lanes angularB = Times(turnB, rbB.getAngularFactor());
        Scatter(group, count, &btSolverConstraint::m_angularComponentA, angularA);
        Scatter(group, count, &btSolverConstraint::m_angularComponentB, angularB);
        // The packed rows: each row's parts side by side, by axis, and what a unit impulse adds
        // to each velocity (the normal times the solver body's inverse mass, as Bullet's sweep
        // forms it).
        PackedRow* to = packed + k;
        const btVector3& massA = bodyA.internalGetInvMass();
        const btVector3& massB = bodyB.internalGetInvMass();
        // Before the transpose each argument holds one quantity for four rows; after it, each
        // register holds the four quantities of one row. For x, to[1] receives row 1's normalA.x,
        // torqueA.x, normalB.x and torqueB.x.
        auto pack = [&](__m128 PackedRow::*field, __m128 l0, __m128 l1, __m128 l2, __m128 l3) {
            _MM_TRANSPOSE4_PS(l0, l1, l2, l3);
            // Every lane: the packed rows have room past the last, and a joint's spare lanes are
            // written over by the next joint's rows.
            to[0].*field = l0;
            to[1].*field = l1;
            to[2].*field = l2;
            to[3].*field = l3;
        };
        pack(&PackedRow::x, normalA.x, torqueA.x, normalB.x, torqueB.x);
        pack(&PackedRow::y, normalA.y, torqueA.y, normalB.y, torqueB.y);
        pack(&PackedRow::z, normalA.z, torqueA.z, normalB.z, torqueB.z);
        pack(&PackedRow::pushX, _mm_mul_ps(normalA.x, Splat(massA.x())), angularA.x,
             _mm_mul_ps(normalB.x, Splat(massB.x())), angularB.x);
        pack(&PackedRow::pushY, _mm_mul_ps(normalA.y, Splat(massA.y())), angularA.y,
             _mm_mul_ps(normalB.y, Splat(massB.y())), angularB.y);
        pack(&PackedRow::pushZ, _mm_mul_ps(normalA.z, Splat(massA.z())), angularA.z,
             _mm_mul_ps(normalB.z, Splat(massB.z())), angularB.z);

        // The sum is how much one unit of impulse changes the row's relative velocity, and its
        // inverse is the effective mass. With unit normals, no torque and inverse masses 1 and
        // 0.25, the sum is 1.25 and the inverse 0.8.
        __m128 sum = Dot(Times(normalA, rbA.getInvMass()), normalA);
        sum = _mm_add_ps(sum, Dot(turnA, torqueA));
        sum = _mm_add_ps(sum, Dot(Times(normalB, rbB.getInvMass()), normalB));
        sum = _mm_add_ps(sum, Dot(turnB, torqueB));
        // Where the sum is practically zero, as in the lanes of missing rows, the mask turns the
        // quotient into 0 instead of a huge or infinite value.
        const __m128 large = _mm_cmpgt_ps(_mm_andnot_ps(signBit, sum), Splat(SIMD_EPSILON));
        const __m128 jacDiag = _mm_and_ps(large, _mm_div_ps(Splat(1.f), sum));

        // Both bodies' parts are added, since B's Jacobian already carries its own sign.
        const __m128 relVel = _mm_add_ps(_mm_add_ps(Dot(velocityA, normalA), Dot(spinA, torqueA)),
                                         _mm_add_ps(Dot(velocityB, normalB), Dot(spinB, torqueB)));
        const __m128 velocityError = _mm_sub_ps(Splat(0.f), _mm_mul_ps(relVel, Splat(damping)));
        alignas(16) float jac[4], error[4];
        _mm_store_ps(jac, jacDiag);
        _mm_store_ps(error, velocityError);
        for (int l = 0; l < count; ++l) {
            btSolverConstraint& r = group[l];
            r.m_jacDiagABInv = jac[l];
            // With a wanted velocity of 2, an effective mass of 0.8, a relative velocity of 0.5
            // and damping 1, the parts are 1.6 and -0.4, so m_rhs becomes 1.2.
            const btScalar penetrationImpulse = r.m_rhs * jac[l];
            const btScalar velocityImpulse = error[l] * jac[l];
            r.m_rhs = penetrationImpulse + velocityImpulse;
            r.m_appliedImpulse = 0.f;
            PackedRow& p = to[l];
            p.rhs = r.m_rhs;
            p.cfm = r.m_cfm;
            p.jacDiagABInv = r.m_jacDiagABInv;
            p.lowerLimit = r.m_lowerLimit;
            p.upperLimit = r.m_upperLimit;
            p.inverseJacDiag = 1. / r.m_jacDiagABInv;
            p.appliedImpulse = 0.f;
            p.iterations = r.m_overrideNumSolverIterations;
            p.bodyA = idA;
            p.bodyB = idB;
            p.row = &r;
        }
    }
}

void RowSolver::PackJointRows() {
    // The rows themselves were packed as they were set up; the solver bodies stay put from here.
    packedRows_ = static_cast<size_t>(m_tmpSolverNonContactConstraintPool.size());
    // One entry per row is the most that can be needed, when no two neighbouring rows share their
    // bodies.
    if (pairs_.size() < packedRows_) pairs_.resize(packedRows_);
    pairCount_ = 0;
    for (size_t j = 0; j < packedRows_; ++j) {
        PackedRow& p = packed_[j];
        // Only the previous row is compared, so the same two bodies turning up again after other
        // rows get a second entry. The order of A and B counts too.
        if (j > 0 && packed_[j - 1].bodyA == p.bodyA && packed_[j - 1].bodyB == p.bodyB) {
            p.pair = packed_[j - 1].pair;
            continue;
        }
        const btSolverBody& a = m_tmpSolverBodyPool[p.bodyA];
        const btSolverBody& b = m_tmpSolverBodyPool[p.bodyB];
        p.pair = static_cast<int>(pairCount_);
        BodyPair& pair = pairs_[pairCount_++];
        // Pointers into the solver body pool can be held because joint conversion, which may add
        // bodies, is over by now.
        pair.a = &m_tmpSolverBodyPool[p.bodyA];
        pair.b = &m_tmpSolverBodyPool[p.bodyB];
        pair.movesA = a.m_originalBody != nullptr;
        pair.movesB = b.m_originalBody != nullptr;
        const btVector3 one(1, 1, 1);
        const bool unitAngular = a.m_angularFactor == one && b.m_angularFactor == one;
        // Two moving bodies with all factors 1 take kPlain. If one has a linear factor of (1, 0,
        // 1) the pair takes kLinearFactors, and if either side does not move it takes kFull
        // whatever the factors.
        pair.push = !pair.movesA || !pair.movesB || !unitAngular         ? PushKind::kFull
                    : a.m_linearFactor == one && b.m_linearFactor == one ? PushKind::kPlain
                                                                         : PushKind::kLinearFactors;
        __m128 r0 = Load(a.m_linearFactor), r1 = Load(a.m_angularFactor), r2 = Load(b.m_linearFactor),
               r3 = Load(b.m_angularFactor);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        pair.factorX = r0;
        pair.factorY = r1;
        pair.factorZ = r2;
        pair.moves = Mask(pair.movesA, pair.movesA, pair.movesB, pair.movesB);
    }
}

btScalar RowSolver::SolveJointRows(int iteration) {
    // A joint's rows follow one another and act on the same two bodies, so their velocity
    // changes stay in registers, by axis as the rows are packed, until a row on other bodies
    // comes. Lanes: A's linear, A's angular, B's linear, B's angular velocity change.
    btScalar leastSquaresResidual = 0;
    const BodyPair* pair = nullptr;
    int idA = -1, idB = -1;
    __m128 dx{}, dy{}, dz{};
    const __m128 linearLanes = Mask(true, false, true, false);
    // Writes the registers back for the sides that move and forgets the pair, so the next row has
    // to load afresh. Without this, a joint between B and C following one between A and B would
    // start from an old velocity for B.
    auto flush = [&] {
        if (pair && (pair->movesA || pair->movesB)) {
            __m128 r0 = dx, r1 = dy, r2 = dz, r3 = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            if (pair->movesA) StoreDelta(*pair->a, {r0, r1});
            if (pair->movesB) StoreDelta(*pair->b, {r2, r3});
        }
        pair = nullptr;
        idA = idB = -1;
    };
    for (PackedRow& p : std::span(packed_.data(), packedRows_)) {
        // Joints may differ in their sweep counts: at iteration 10 a row with 10 iterations is
        // passed over, while one with 20 is still solved.
        if (iteration >= p.iterations) continue;
        if (p.bodyA != idA || p.bodyB != idB) {
            flush();
            // In registers the one body would appear as two separate copies, and storing the
            // second would lose the first one's push. The flush above has already brought memory
            // up to date for SolveRow.
            if (p.bodyA == p.bodyB) {  // one body on both sides: through memory
                btSolverBody& body = m_tmpSolverBodyPool[p.bodyA];
                const btScalar residual = SolveRow(body, body, *p.row);
                leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
                continue;
            }
            idA = p.bodyA;
            idB = p.bodyB;
            pair = &pairs_[static_cast<size_t>(p.pair)];
            __m128 r0 = Load(pair->a->internalGetDeltaLinearVelocity()),
                   r1 = Load(pair->a->internalGetDeltaAngularVelocity()),
                   r2 = Load(pair->b->internalGetDeltaLinearVelocity()),
                   r3 = Load(pair->b->internalGetDeltaAngularVelocity());
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            dx = r0;
            dy = r1;
            dz = r2;
        }
        // Kept from before the clamp, which overwrites p.appliedImpulse while the change is still
        // measured from the old value.
        const btScalar applied = p.appliedImpulse;
        btScalar deltaImpulse = p.rhs - applied * p.cfm;
        // Each lane's dot product rounds as one alone does: (x + y) + z.
        const __m128 dots =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.x, dx), _mm_mul_ps(p.y, dy)), _mm_mul_ps(p.z, dz));
        // Linear plus angular for each body: lanes 0 and 2.
        const __m128 sums = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
        const btScalar deltaVel1Dotn = _mm_cvtss_f32(sums);
        const btScalar deltaVel2Dotn = _mm_cvtss_f32(_mm_movehl_ps(sums, sums));
        deltaImpulse -= deltaVel1Dotn * p.jacDiagABInv;
        deltaImpulse -= deltaVel2Dotn * p.jacDiagABInv;

        const btScalar sum = applied + deltaImpulse;
        if (sum < p.lowerLimit) {
            deltaImpulse = p.lowerLimit - applied;
            p.appliedImpulse = p.lowerLimit;
        } else if (sum > p.upperLimit) {
            deltaImpulse = p.upperLimit - applied;
            p.appliedImpulse = p.upperLimit;
        } else {
            p.appliedImpulse = sum;
        }

        const __m128 i = _mm_set1_ps(deltaImpulse);
        if (pair->push == PushKind::kPlain) {
            dx = _mm_add_ps(dx, _mm_mul_ps(p.pushX, i));
            dy = _mm_add_ps(dy, _mm_mul_ps(p.pushY, i));
            dz = _mm_add_ps(dz, _mm_mul_ps(p.pushZ, i));
        } else if (pair->push == PushKind::kLinearFactors) {
            // (push · impulse) · factor in every lane: the angular lanes' factors are ones.
            dx = _mm_add_ps(dx, _mm_mul_ps(_mm_mul_ps(p.pushX, i), pair->factorX));
            dy = _mm_add_ps(dy, _mm_mul_ps(_mm_mul_ps(p.pushY, i), pair->factorY));
            dz = _mm_add_ps(dz, _mm_mul_ps(_mm_mul_ps(p.pushZ, i), pair->factorZ));
        } else {
            // Linear: (push · impulse) · factor; angular: push · (impulse · factor).
            auto step = [&](__m128 d, __m128 push, __m128 factor) {
                // Both groupings are computed and the lanes chosen afterwards, because the linear
                // and angular products in Push are grouped differently and may round differently.
                const __m128 t = Select(linearLanes, _mm_mul_ps(_mm_mul_ps(push, i), factor),
                                        _mm_mul_ps(push, _mm_mul_ps(i, factor)));
                // Lanes of a side that does not move keep their old value.
                return Select(pair->moves, _mm_add_ps(d, t), d);
            };
            dx = step(dx, p.pushX, pair->factorX);
            dy = step(dy, p.pushY, pair->factorY);
            dz = step(dz, p.pushZ, pair->factorZ);
        }
        const btScalar residual = static_cast<btScalar>(deltaImpulse * p.inverseJacDiag);
        leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
    }
    // No further row comes to trigger the write-back for the last pair, and the contact sweep
    // reads the velocities from memory.
    flush();
    return leastSquaresResidual;
}

// Runs one iteration and returns its largest squared residual. In random-order mode Bullet does
// the whole sweep on its own rows, matching the empty packed set left by the set-up.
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
    // Contacts stop at m_numIterations, even when a joint's higher override keeps the iterations
    // going.
    const bool contacts =
        iteration < info.m_numIterations &&
        (m_tmpSolverContactConstraintPool.size() > 0 || m_tmpSolverContactFrictionConstraintPool.size() > 0 ||
         m_tmpSolverContactRollingFrictionConstraintPool.size() > 0);
    // Bullet's sweep is skipped entirely here, so its solveConstraintObsolete calls on the enabled
    // joints are made in its place, within the same iteration limit.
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
    // Only the size changes: the storage and the rows in it stay where they are, so the pointers
    // in the packed rows remain valid. The size must be put back afterwards, since the finish step
    // still needs these rows.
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
