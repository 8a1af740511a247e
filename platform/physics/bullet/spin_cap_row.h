#pragma once
// One solver row that keeps a body from turning faster than its cap: along the direction the
// body is turning as the step begins, the solver may only slow it, down to the cap. Solved with
// the joints and contacts of the step, so the parts joined to the body are slowed with it
// rather than torn against it. Made for one step by SpinCappedWorld. Private to
// platform/physics.
#include <btBulletDynamicsCommon.h>

namespace ss::bullet {

ATTRIBUTE_ALIGNED16(class) SpinCapRow : public btTypedConstraint {
 public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // `axis`: unit vector, world space; `cap`: rad/s.
    SpinCapRow(btRigidBody & body, const btVector3& axis, btScalar cap);

    void getInfo1(btConstraintInfo1 * info) override;
    void getInfo2(btConstraintInfo2 * info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

 private:
    btVector3 axis_;
    btScalar cap_;
};

}  // namespace ss::bullet
