/*
 * Converts between an object's pose and the frame Bullet moves, which has the same rotation but
 * its origin at the centre of mass.
 */
#include "platform/physics/bullet/body_state.h"

#include "platform/physics/bullet/convert.h"

namespace ss::bullet {

BodyState::BodyState() = default;
BodyState::~BodyState() = default;

// With com (0, 1, 0), an object at (5, 0, 0) turned 90° about z gives a frame origin of (4, 0, 0).
btTransform BodyState::BodyFrame(const BodyPose& object) const {
    const btQuaternion r = ToBt(object.rotation);
    return btTransform(r, ToBt(object.position) + quatRotate(r, ToBt(com)));
}

BodyPose BodyState::ObjectPose() const {
    const btTransform& t = rb->getWorldTransform();
    const btQuaternion r = t.getRotation();
    return {FromBt(t.getOrigin() - quatRotate(r, ToBt(com))), FromBt(r)};
}

btVector3 BodyState::WithoutFrozen(const btVector3& w, int freeze) const {
    // Bits 3 to 5 freeze rotation about the body's x, y and z: 0x10 clears local y.
    if ((freeze & 0x38) == 0) return w;
    const btMatrix3x3& r = rb->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * w;
    for (int i = 0; i < 3; ++i)
        if (freeze & (8 << i)) local[i] = 0;
    return r * local;
}

}  // namespace ss::bullet
