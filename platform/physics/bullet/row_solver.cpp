#include "platform/physics/bullet/row_solver.h"

#include <xmmintrin.h>

namespace ss::bullet {
namespace {

__m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// (x·x' + y·y') + z·z': the order Bullet's scalar dot product rounds in.
float Dot3(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    const __m128 xy = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(_mm_add_ss(xy, _mm_movehl_ps(p, p)));
}

// x, y and z of v; the fourth float stays as it was.
void Store3(btVector3& to, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(to.m_floats), v);
    _mm_store_ss(to.m_floats + 2, _mm_movehl_ps(v, v));
}

// velocity += (normal · invMass) · impulse · linearFactor, angular += (angularFactor · impulse) ·
// angularComponent, each product in Bullet's order.
void ApplyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
                  float impulse) {
    const __m128 d = _mm_set1_ps(impulse);
    const __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), d),
                                     Load(body.m_linearFactor));
    Store3(body.internalGetDeltaLinearVelocity(),
           _mm_add_ps(Load(body.internalGetDeltaLinearVelocity()), linear));
    const __m128 angular = _mm_mul_ps(_mm_mul_ps(Load(body.m_angularFactor), d), Load(angularComponent));
    Store3(body.internalGetDeltaAngularVelocity(),
           _mm_add_ps(Load(body.internalGetDeltaAngularVelocity()), angular));
}

}  // namespace

btScalar RowSolver::SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar deltaVel1Dotn =
        Dot3(Load(c.m_contactNormal1), Load(bodyA.internalGetDeltaLinearVelocity())) +
        Dot3(Load(c.m_relpos1CrossNormal), Load(bodyA.internalGetDeltaAngularVelocity()));
    const btScalar deltaVel2Dotn =
        Dot3(Load(c.m_contactNormal2), Load(bodyB.internalGetDeltaLinearVelocity())) +
        Dot3(Load(c.m_relpos2CrossNormal), Load(bodyB.internalGetDeltaAngularVelocity()));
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
    if (bodyA.m_originalBody) ApplyImpulse(bodyA, c.m_contactNormal1, c.m_angularComponentA, deltaImpulse);
    if (bodyB.m_originalBody) ApplyImpulse(bodyB, c.m_contactNormal2, c.m_angularComponentB, deltaImpulse);
    // The residual is taken in double, as Bullet does.
    return deltaImpulse * (1. / c.m_jacDiagABInv);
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

}  // namespace ss::bullet
