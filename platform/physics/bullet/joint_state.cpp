/*
 * Builds a DriveConstraint from a ConfigurableJoint and keeps it in step with the joint's fields.
 * Build fixes the frames and records the fields they came from, which NeedsRebuild compares later.
 * RefreshFrames follows a moved centre of mass, and Apply sends limits and drives when they change
 * but works out soft limits on each call. Build has to come before RefreshFrames and Apply, as
 * both use the constraint it makes.
 */
#include "platform/physics/bullet/joint_state.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/bullet/body_state.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"

namespace ss::bullet {
namespace {

// Share of a hard limit's overshoot corrected per step.
constexpr float kHardLimitErp = 0.5f;
// Share of the anchors' separation corrected per step.
constexpr float kAnchorErp = 0.8f;
// Bullet measures the middle (y) angle with an arcsine, so its limits stop short of 90°.
constexpr float kMaxMiddleAngle = 89.0f * kDeg2Rad;
// At 180° an angle wraps round to -180°, so the limits stay a degree short of it.
constexpr float kMaxAngle = 179.0f * kDeg2Rad;

// Gives a right-angled basis with x along the axis and y as the part of the secondary axis square
// to it. Axis (1, 0, 0) with secondary (1, 1, 0) gives y = (0, 1, 0).
btMatrix3x3 JointAxes(Vec3 axis, Vec3 secondary) {
    Vec3 x = axis.Normalized();
    if (x.SqrLength() == 0) x = Vec3::Right();
    Vec3 y = (secondary - x * Dot(x, secondary)).Normalized();
    if (y.SqrLength() == 0) {  // parallel axes: any square one will do
        // Up is used unless x lies nearly along it, where the cross product would shrink towards
        // zero. The two crosses together leave the part of the chosen direction that is square to
        // x.
        y = Cross(std::fabs(x.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), x);
        y = Cross(x, y).Normalized();
    }
    const Vec3 z = Cross(x, y);
    // The constructor takes its values row by row, so the axes end up as the columns.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Bullet places a body's transform at its centre of mass, while the joint frames are relative to
// the object's origin. An anchor at height 0.5 with the centre at 0.2 becomes 0.3.
btTransform Shifted(const btTransform& frame, Vec3 com) {
    return btTransform(frame.getBasis(), frame.getOrigin() - ToBt(com));
}

JointSettings SettingsOf(const ConfigurableJoint& j) {
    JointSettings s;
    s.motion[0] = j.angularXMotion;
    s.motion[1] = j.angularYMotion;
    s.motion[2] = j.angularZMotion;
    s.lowX = j.lowAngularXLimit;
    s.highX = j.highAngularXLimit;
    s.limitY = j.angularYLimit;
    s.limitZ = j.angularZLimit;
    s.springX = j.angularXLimitSpring;
    s.springYZ = j.angularYZLimitSpring;
    s.driveX = j.angularXDrive;
    s.driveYZ = j.angularYZDrive;
    s.target = j.targetRotation;
    return s;
}

const JointDrive& DriveOf(const JointSettings& s, int axis) { return axis == 0 ? s.driveX : s.driveYZ; }
const SoftJointLimitSpring& LimitSpringOf(const JointSettings& s, int axis) {
    return axis == 0 ? s.springX : s.springYZ;
}
bool DriveOn(const JointDrive& d) { return d.positionSpring > 0 || d.positionDamper > 0; }

}  // namespace

void JointState::Build(const ConfigurableJoint& joint, RigidBody& own, const BodyState& ownState,
                       RigidBody& other, const BodyState& otherState) {
    // The transforms passed to Bullet carry no scale, so the object's scale is worked into the
    // anchor here.
    const btTransform jointInOwn(JointAxes(joint.axis, joint.secondaryAxis),
                                 ToBt(Scale(joint.anchor, joint.GetTransform().LossyScale())));
    const btTransform ownWorld = ToBt(ownState.ObjectPose());
    const btTransform otherWorld = ToBt(otherState.ObjectPose());
    // Both frames coincide now, so every angle is measured from the pose at creation.
    btTransform jointInOther = otherWorld.inverse() * ownWorld * jointInOwn;
    // Only the origin is replaced. The axes stay aligned, so the angles still start at zero, and
    // the linear rows pull any gap between the anchors closed.
    if (!joint.autoConfigureConnectedAnchor)
        jointInOther.setOrigin(ToBt(Scale(joint.connectedAnchor, other.GetTransform().LossyScale())));

    // Kept without the centre-of-mass shift, so that RefreshFrames can shift them afresh each time
    // instead of adding one shift to another.
    frameInBody = jointInOwn;
    frameInConnected = jointInOther;
    comBody = ownState.com;
    comConnected = otherState.com;
    // The connected body is A and the joint's own body is B; RefreshFrames must pass its frames in
    // the same order.
    constraint = std::make_unique<DriveConstraint>(
        *otherState.rb, *ownState.rb, Shifted(jointInOther, comConnected), Shifted(jointInOwn, comBody));
    for (int i = 0; i < 3; ++i) {
        // Equal low and high limits lock the axis, which also lets DriveConstraint take its short
        // path for the linear rows.
        constraint->setLimit(i, 0, 0);
        constraint->setParam(BT_CONSTRAINT_STOP_ERP, kAnchorErp, i);
    }
    body = &own;
    connected = &other;
    builtAnchor = joint.anchor;
    builtAxis = joint.axis;
    builtSecondary = joint.secondaryAxis;
    builtConnectedAnchor = joint.connectedAnchor;
    builtAuto = joint.autoConfigureConnectedAnchor;
    builtCollision = joint.enableCollision;
    // Makes the next Apply send every axis to the new constraint.
    hasApplied = false;
}

bool JointState::NeedsRebuild(const ConfigurableJoint& joint) const {
    // The connected anchor counts only when it is set by hand, since Build ignores it otherwise.
    // Motions, limits and drives are absent because Apply can change them on a live constraint.
    return joint.connectedBody != connected || joint.anchor != builtAnchor || joint.axis != builtAxis ||
           joint.secondaryAxis != builtSecondary || joint.autoConfigureConnectedAnchor != builtAuto ||
           (!builtAuto && joint.connectedAnchor != builtConnectedAnchor) ||
           joint.enableCollision != builtCollision;
}

void JointState::RefreshFrames(Vec3 bodyCom, Vec3 connectedCom) {
    if (bodyCom == comBody && connectedCom == comConnected) return;
    comBody = bodyCom;
    comConnected = connectedCom;
    constraint->setFrames(Shifted(frameInConnected, comConnected), Shifted(frameInBody, comBody));
}

void JointState::Apply(const ConfigurableJoint& joint, float dt) {
    const JointSettings s = SettingsOf(joint);
    if (!hasApplied || !(s == applied)) {
        btVector3 e;
        // Each drive turns one axis to one angle, so the target is split into three, in the XYZ
        // order the constraint was created with.
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(s.target.Normalized())), e);
        equilibrium_ = e;
        // With the old target put back, the comparison below covers everything except the target.
        JointSettings sameTarget = s;
        sameTarget.target = applied.target;
        if (hasApplied && sameTarget == applied) {  // a pose blend moves the target alone, step by step
            for (int i = 0; i < 3; ++i) constraint->SetDriveTarget(i, equilibrium_[i]);
        } else {
            for (int i = 0; i < 3; ++i) ApplyAxis(i, s);
        }
        if (hasApplied) {  // a sleeping limb must notice that its pose or limits changed
            constraint->getRigidBodyA().activate();
            constraint->getRigidBodyB().activate();
        }
        // Stored last, because the tests above need the settings and the flag as the previous call
        // left them.
        applied = s;
        hasApplied = true;
    }
    // Runs even when no setting changed, since the softness depends on the bodies' current inertia
    // about axes that move with them.
    ApplySoftLimits(s, dt);
}

void JointState::ApplyAxis(int i, const JointSettings& s) {
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
    const int dof = 3 + i;
    float lo = 0, hi = 0;
    switch (s.motion[i]) {
        case JointMotion::Locked:
            break;
        case JointMotion::Free:  // Bullet reads a low limit above the high one as free
            lo = 1;
            hi = -1;
            break;
        case JointMotion::Limited:
            if (i == 0) {
                lo = std::clamp(s.lowX.limit * kDeg2Rad, -kMaxAngle, kMaxAngle);
                hi = std::clamp(s.highX.limit * kDeg2Rad, -kMaxAngle, kMaxAngle);
                if (lo > hi) std::swap(lo, hi);
            } else {
                const float max = i == 1 ? kMaxMiddleAngle : kMaxAngle;
                // The range is symmetric and the sign of the setting is ignored: -30 gives -30° to
                // 30°, and 100 on the middle axis is cut to 89°.
                hi = std::min(std::fabs((i == 1 ? s.limitY : s.limitZ).limit) * kDeg2Rad, max);
                lo = -hi;
            }
            break;
    }
    constraint->setLimit(dof, lo, hi);

    const float bounce =
        i == 0 ? std::max(s.lowX.bounciness, s.highX.bounciness) : (i == 1 ? s.limitY : s.limitZ).bounciness;
    constraint->setBounce(dof, std::clamp(bounce, 0.0f, 1.0f));
    // Resets any softness left by a spring that has since been turned off. Limits with a spring
    // get their values in ApplySoftLimits.
    if (LimitSpringOf(s, i).spring <= 0) {
        constraint->setParam(BT_CONSTRAINT_STOP_ERP, kHardLimitErp, dof);
        constraint->setParam(BT_CONSTRAINT_STOP_CFM, 0, dof);
    }

    const JointDrive& d = DriveOf(s, i);
    DriveConstraint::Drive drive;
    // A locked axis is already held at zero by its limit, and a drive would pull against it.
    drive.on = DriveOn(d) && s.motion[i] != JointMotion::Locked;
    drive.target = equilibrium_[i];
    drive.spring = std::max(0.0f, d.positionSpring);
    drive.damper = std::max(0.0f, d.positionDamper);
    // A negative force would put the lower impulse limit of the drive's row above the upper one.
    drive.maxForce = std::max(0.0f, d.maximumForce);
    constraint->SetDrive(i, drive);
}

void JointState::ApplySoftLimits(const JointSettings& s, float dt) {
    // The softness below is divided by dt.
    if (dt <= 0) return;
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || (s.motion[i] == JointMotion::Limited && LimitSpringOf(s, i).spring > 0);
    if (!any) return;
    // getAxis returns stored axes, which have to be brought up to the bodies' present poses first.
    constraint->calculateTransforms();
    const btRigidBody& a = constraint->getRigidBodyA();
    const btRigidBody& b = constraint->getRigidBodyB();
    for (int i = 0; i < 3; ++i) {
        const SoftJointLimitSpring& ls = LimitSpringOf(s, i);
        if (s.motion[i] != JointMotion::Limited || ls.spring <= 0) continue;
        // A spring-damper limit as the solver's error reduction and softness for the joint's
        // inertia about this axis, the same mapping the drives use.
        const btVector3 ax = constraint->getAxis(i);
        const btScalar invI =
            ax.dot(a.getInvInertiaTensorWorld() * ax) + ax.dot(b.getInvInertiaTensorWorld() * ax);
        // Neither body can turn about this axis, and 1 / invI would blow up.
        if (invI <= SIMD_EPSILON) continue;
        const float k = ls.spring, c = std::max(0.0f, ls.damper);
        const float hk = dt * k;
        // With dt 0.02, spring 500 and damper 10, hk is 10 and the error reduction is 10 / 20 =
        // 0.5. For invI 10 the softness is 0.1 / (0.02 * 20) = 0.25. The spring is above zero
        // here, so hk + c is too.
        constraint->setParam(BT_CONSTRAINT_STOP_ERP, hk / (hk + c), 3 + i);
        constraint->setParam(BT_CONSTRAINT_STOP_CFM, (1.0f / invI) / (dt * (hk + c)), 3 + i);
    }
}

}  // namespace ss::bullet
