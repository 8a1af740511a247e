#include "platform/physics/bullet/drive_constraint.h"

namespace ss::bullet {
namespace {

btScalar WrapPi(btScalar a) {
    while (a > SIMD_PI) a -= SIMD_2_PI;
    while (a < -SIMD_PI) a += SIMD_2_PI;
    return a;
}

}  // namespace

DriveConstraint::DriveConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA,
                                 const btTransform& frameInB)
    : btGeneric6DofSpring2Constraint(a, b, frameInA, frameInB, RO_XYZ) {}

void DriveConstraint::getInfo1(btConstraintInfo1* info) {
    btGeneric6DofSpring2Constraint::getInfo1(info);
    baseRows_ = info->m_numConstraintRows;
    for (const Drive& d : drives_)
        if (d.on) ++info->m_numConstraintRows;
}

void DriveConstraint::getInfo2(btConstraintInfo2* info) {
    btGeneric6DofSpring2Constraint::getInfo2(info);  // also brings the angles and axes up to date
    const btScalar h = BT_ONE / info->fps;
    const btMatrix3x3& invA = getRigidBodyA().getInvInertiaTensorWorld();
    const btMatrix3x3& invB = getRigidBodyB().getInvInertiaTensorWorld();
    int row = baseRows_;
    for (int i = 0; i < 3; ++i) {
        const Drive& d = drives_[i];
        if (!d.on) continue;
        const int s = row++ * info->rowskip;
        const btVector3 ax = getAxis(i);
        // Rows come zeroed; an axis no body can turn about keeps this one empty.
        const btScalar invI = ax.dot(invA * ax) + ax.dot(invB * ax);
        const btScalar gamma = h * (h * d.spring + d.damper);
        // The solver takes cfm as the share of the row's impulse it relaxes per iteration; at 1
        // or more it overshoots and the figure blows apart. A drive that soft for its parts (a
        // limp joint: spring 0.1, no damper) would barely move them within a step, so it is left
        // out rather than solved.
        const bool tooSoft = invI > SIMD_EPSILON && gamma > SIMD_EPSILON && (BT_ONE / invI) / gamma >= BT_ONE;
        if (invI <= SIMD_EPSILON || gamma <= SIMD_EPSILON || tooSoft) {
            info->m_lowerLimit[s] = 0;
            info->m_upperLimit[s] = 0;
            continue;
        }
        // The angle grows as B turns about the axis relative to A.
        for (int k = 0; k < 3; ++k) {
            info->m_J1angularAxis[s + k] = ax[k];
            if (info->m_J2angularAxis) info->m_J2angularAxis[s + k] = -ax[k];
        }
        const btScalar error = WrapPi(d.target - getAngle(i));
        info->m_constraintError[s] = d.spring * error / (h * d.spring + d.damper);
        info->cfm[s] = (BT_ONE / invI) / gamma;
        info->m_lowerLimit[s] = -d.maxForce * h;
        info->m_upperLimit[s] = d.maxForce * h;
    }
}

}  // namespace ss::bullet
