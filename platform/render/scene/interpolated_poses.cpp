/*
 * Works out world poses for a frame and caches them by object address. Of climbs to the root
 * through the parents, OfChild starts from a pose the caller holds, and both store what Compute
 * returns until Begin clears the map.
 */
#include "platform/render/scene/interpolated_poses.h"

#include "platform/core/object.h"
#include "platform/physics/rigid_body.h"

namespace ss {

void InterpolatedPoses::Begin(float alpha) {
    alpha_ = alpha;
    poses_.clear();
}

const InterpolatedPoses::Pose& InterpolatedPoses::Of(const Object& object) {
    if (auto it = poses_.find(&object); it != poses_.end()) return it->second;
    const Pose* parent = object.Parent() ? &Of(*object.Parent()) : nullptr;
    // References handed out stay valid while more poses are added, since unordered_map does not
    // move its elements on a rehash; the next Begin ends them.
    return poses_.emplace(&object, Compute(object, parent)).first->second;
}

const InterpolatedPoses::Pose& InterpolatedPoses::OfChild(const Object& child, const Pose& parent) {
    if (auto it = poses_.find(&child); it != poses_.end()) return it->second;
    return poses_.emplace(&child, Compute(child, &parent)).first->second;
}

InterpolatedPoses::Pose InterpolatedPoses::Compute(const Object& object, const Pose* parent) const {
    const Transform& t = object.GetTransform();
    Pose p;
    p.scale = parent ? Scale(parent->scale, t.LocalScale()) : t.LocalScale();
    const RigidBody* body = object.GetComponent<RigidBody>();
    // The body's pose is used as a world pose, so the parent's position and rotation are not
    // applied; only scale still comes through the parent.
    if (body && body->IsActiveAndEnabled()) {
        const BodyPose pose = body->InterpolatedPose(alpha_);
        p.position = pose.position;
        p.rotation = pose.rotation;
    } else if (parent) {
        // An unrotated parent at x 10 with scale 2 puts a child at local x 3 at 10 + 2 * 3 = 16.
        p.position = parent->position + parent->rotation * Scale(parent->scale, t.LocalPosition());
        p.rotation = parent->rotation * t.LocalRotation();
    } else {
        p.position = t.LocalPosition();
        p.rotation = t.LocalRotation();
    }
    p.matrix = Mat4::TRS(p.position, p.rotation, p.scale);
    return p;
}

}  // namespace ss
