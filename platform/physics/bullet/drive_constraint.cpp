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

bool DriveConstraint::LinearAxesLocked() const {
    for (int i = 0; i < 3; ++i)
        if (m_linearLimits.m_currentLimit[i] != 3 || m_linearLimits.m_enableMotor[i] ||
            m_linearLimits.m_enableSpring[i])
            return false;
    return true;
}

namespace {

// Whether an angular axis is held away from where it should be (Bullet's test for letting the
// anchor rows turn a body jointed to a static one).
bool Violated(const btRotationalLimitMotor2& m) {
    constexpr double kThreshold = 1.0e-3;  // compared in double, as Bullet does
    return m.m_currentLimit == 1 || m.m_currentLimit == 2 ||
           (m.m_currentLimit == 3 &&
            (m.m_currentLimitError < -kThreshold || m.m_currentLimitError > kThreshold)) ||
           (m.m_currentLimit == 4 &&
            (m.m_currentLimitError < -kThreshold || m.m_currentLimitErrorHi > kThreshold));
}

}  // namespace

void DriveConstraint::LockedLinearRows(btConstraintInfo2* info, int row, const btTransform& transA,
                                       const btTransform& transB) {
    const btVector3 relB = m_calculatedTransformB.getOrigin() - transB.getOrigin();
    const btVector3 relA = m_calculatedTransformA.getOrigin() - transA.getOrigin();
    for (int i = 0; i < 3; ++i, ++row) {
        const btVector3 axis = m_calculatedTransformA.getBasis().getColumn(i);
        const int flags = m_flags >> (i * BT_6DOF_FLAGS_AXIS_SHIFT2);
        const btScalar stopCfm =
            (flags & BT_6DOF_FLAGS_CFM_STOP2) ? m_linearLimits.m_stopCFM[i] : info->cfm[0];
        const btScalar stopErp = (flags & BT_6DOF_FLAGS_ERP_STOP2) ? m_linearLimits.m_stopERP[i] : info->erp;
        const bool rotAllowed =
            !(Violated(m_angularLimits[(i + 1) % 3]) && Violated(m_angularLimits[(i + 2) % 3]));
        const int s = row * info->rowskip;
        for (int k = 0; k < 3; ++k) {
            info->m_J1linearAxis[s + k] = axis[k];
            info->m_J2linearAxis[s + k] = -axis[k];
        }
        btVector3 tmpA = relA.cross(axis);
        btVector3 tmpB = relB.cross(axis);
        if (m_hasStaticBody && !rotAllowed) {
            tmpA *= m_factA;
            tmpB *= m_factB;
        }
        for (int k = 0; k < 3; ++k) info->m_J1angularAxis[s + k] = tmpA[k];
        for (int k = 0; k < 3; ++k) info->m_J2angularAxis[s + k] = -tmpB[k];
        info->m_constraintError[s] = info->fps * stopErp * m_linearLimits.m_currentLimitError[i] * 1;
        info->m_lowerLimit[s] = -SIMD_INFINITY;
        info->m_upperLimit[s] = SIMD_INFINITY;
        info->cfm[s] = stopCfm;
    }
}

void DriveConstraint::BaseRows(btConstraintInfo2* info) {
    if (!LinearAxesLocked() || !info->m_J2linearAxis) {
        btGeneric6DofSpring2Constraint::getInfo2(info);
        return;
    }
    const btTransform& transA = m_rbA.getCenterOfMassTransform();
    const btTransform& transB = m_rbB.getCenterOfMassTransform();
    // Angular limits first, as Bullet orders them for stability.
    const int row =
        setAngularLimits(info, 0, transA, transB, m_rbA.getLinearVelocity(), m_rbB.getLinearVelocity(),
                         m_rbA.getAngularVelocity(), m_rbB.getAngularVelocity());
    LockedLinearRows(info, row, transA, transB);
}

void DriveConstraint::getInfo2(btConstraintInfo2* info) {
    BaseRows(info);  // also brings the angles and axes up to date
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
