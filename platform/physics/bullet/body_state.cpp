#include "platform/physics/bullet/body_state.h"

#include "platform/physics/bullet/convert.h"

namespace ss::bullet {

BodyState::BodyState() = default;
BodyState::~BodyState() = default;

btTransform BodyState::BodyFrame(const BodyPose& object) const {
    const btQuaternion r = ToBt(object.rotation);
    return btTransform(r, ToBt(object.position) + quatRotate(r, ToBt(com)));
}

BodyPose BodyState::ObjectPose() const {
    const btTransform& t = rb->getWorldTransform();
    const btQuaternion r = t.getRotation();
    return {FromBt(t.getOrigin() - quatRotate(r, ToBt(com))), FromBt(r)};
}

}  // namespace ss::bullet
