#pragma once
// Bullet's 6-dof constraint with the joint drives added as rows of its own. Each drive is an
// implicit spring-damper on one angular axis, written the way the solver softens a constraint
// (error reduction k·h / (k·h + c), softness from the row's inertia), so any stiffness stays
// stable at the fixed step; its impulse is capped by the drive's maximum force. Bullet's own
// springs are explicit and cut their stiffness to stay stable, with a poor guess of the
// inertia about a twist axis. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

namespace ss::bullet {

ATTRIBUTE_ALIGNED16(class) DriveConstraint : public btGeneric6DofSpring2Constraint {
 public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    struct Drive {
        bool on = false;
        btScalar target = 0;    // radians, in the constraint's angle convention
        btScalar spring = 0;    // N·m per radian
        btScalar damper = 0;    // N·m·s per radian
        btScalar maxForce = 0;  // N·m
    };

    DriveConstraint(btRigidBody & a, btRigidBody & b, const btTransform& frameInA,
                    const btTransform& frameInB);

    // Axis 0..2 of the angular part.
    void SetDrive(int axis, const Drive& drive) { drives_[axis] = drive; }
    void SetDriveTarget(int axis, btScalar target) { drives_[axis].target = target; }

    void getInfo1(btConstraintInfo1 * info) override;
    void getInfo2(btConstraintInfo2 * info) override;
    // Bullet's own rows alone, without the drives: what getInfo2 must match row for row.
    void BulletRows(btConstraintInfo2 * info) { btGeneric6DofSpring2Constraint::getInfo2(info); }

 private:
    // Bullet's rows for three locked linear axes, written straight (its general path copies a
    // limit motor per axis and walks every kind of limit); the same operations in the same order.
    bool LinearAxesLocked() const;
    void LockedLinearRows(btConstraintInfo2 * info, int row, const btTransform& transA,
                          const btTransform& transB);
    void BaseRows(btConstraintInfo2 * info);

    Drive drives_[3];
    int baseRows_ = 0;
};

}  // namespace ss::bullet
