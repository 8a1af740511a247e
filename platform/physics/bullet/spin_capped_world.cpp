#include "platform/physics/bullet/spin_capped_world.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet/sim_object.h"
#include "platform/physics/bullet/spin_cap_row.h"

namespace ss::bullet {
namespace {

// A body turning slower than this share of its cap as the step begins cannot reach the cap
// within it; it gets no row (and the final cut stays as a guard).
constexpr btScalar kRowShare = 0.5f;

}  // namespace

SpinCappedWorld::~SpinCappedWorld() = default;

void SpinCappedWorld::CapSpin(btRigidBody& body, float cap) {
    const btVector3 w = body.getAngularVelocity();
    const btScalar speed = w.length();
    const btScalar limit = std::max(0.0f, cap);
    if (speed > limit) body.setAngularVelocity(w * (limit / speed));
}

void SpinCappedWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    const btScalar h = solverInfo.m_timeStep;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        const SimObject* sim = SimOf(body);
        if (!sim || !std::isfinite(sim->maxAngularSpeed)) continue;
        // The solver adds the step's torque to the spin; the row follows the sum.
        const btVector3 w = body->getAngularVelocity() + body->getInvInertiaTensorWorld() *
                                                             body->getTotalTorque() * h *
                                                             body->getAngularFactor();
        const btScalar speed = w.length();
        if (speed <= kRowShare * sim->maxAngularSpeed || speed <= SIMD_EPSILON) continue;
        rows_.push_back(std::make_unique<SpinCapRow>(*body, w / speed, sim->maxAngularSpeed));
        addConstraint(rows_.back().get());
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    for (auto& row : rows_) removeConstraint(row.get());
    rows_.clear();
}

void SpinCappedWorld::integrateTransforms(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        if (const SimObject* sim = SimOf(body)) CapSpin(*body, sim->maxAngularSpeed);
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void SpinCappedWorld::createPredictiveContacts(btScalar timeStep) {
    bool continuous = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size() && !continuous; ++i)
        continuous = m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
    if (continuous && getDispatchInfo().m_useContinuous) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    // What Bullet's pass leaves behind when no body asks for it.
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

}  // namespace ss::bullet
