#include "platform/physics/bullet/spin_cap_row.h"

namespace ss::bullet {

SpinCapRow::SpinCapRow(btRigidBody& body, const btVector3& axis, btScalar cap)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, body), axis_(axis), cap_(cap) {}

void SpinCapRow::getInfo1(btConstraintInfo1* info) {
    info->m_numConstraintRows = 1;
    info->nub = 0;
}

void SpinCapRow::getInfo2(btConstraintInfo2* info) {
    for (int k = 0; k < 3; ++k) info->m_J1angularAxis[k] = axis_[k];
    // The solver aims at this speed along the axis, with impulses that can only slow the body:
    // below the cap the row does nothing.
    info->m_constraintError[0] = cap_;
    info->m_lowerLimit[0] = -SIMD_INFINITY;
    info->m_upperLimit[0] = 0;
}

}  // namespace ss::bullet
