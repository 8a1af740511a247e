/*
 * Turns local poses into world poses on demand. The local setters store a value, bump the version
 * and mark the subtree stale; a world read goes through Refresh, which recomputes only what is
 * stale. World setters convert into the parent's space and end in the local setters, so every
 * write takes the same path.
 */
#include "platform/core/transform.h"

#include "platform/core/object.h"

namespace ss {

Transform* Transform::Parent() const {
    Object* p = owner_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::Invalidate() {
    // Stopping here is sound only while a stale transform has no fresh one below it. It also means
    // repeated writes with no read between them walk the subtree once.
    if (stale_) return;
    stale_ = true;
    // Only the built children: an unbuilt one has no pose to drop yet.
    for (Object* child : owner_->children_) child->GetTransform().Invalidate();
}

void Transform::Changed() {
    ++version_;
    Invalidate();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
}
void Transform::SetLocalRotation(Quat q) {
    // Kept at unit length so that rounding errors do not build up over repeated Rotate calls.
    localRotation_ = q.Normalized();
    Changed();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
}

void Transform::Refresh() const {
    if (!stale_) return;
    if (const Transform* p = Parent()) {
        p->Refresh();
        // Scale first, then rotation, then translation: with an unrotated parent at x 1 and scale
        // 2, local x 3 lands at 1 + 2 * 3 = 7.
        worldPosition_ = p->worldPosition_ + p->worldRotation_ * Scale(p->worldScale_, localPosition_);
        worldRotation_ = p->worldRotation_ * localRotation_;
        worldScale_ = Scale(p->worldScale_, localScale_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

Vec3 Transform::Position() const {
    Refresh();
    return worldPosition_;
}

Quat Transform::Rotation() const {
    Refresh();
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    Refresh();
    return worldScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

// Undoes TransformPoint in reverse order, so 7 in that case gives (7 - 1) / 2 = 3. An axis with
// zero scale has no inverse and gives 0 instead of dividing by zero.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 s = LossyScale();
    Vec3 v = Rotation().Inverse() * (world - Position());
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::SetPosition(Vec3 p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? parent->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(Vec3 delta, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(Vec3 e, Space space) {
    Quat r = Quat::Euler(e);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (d.SqrLength() > 0) SetRotation(Quat::LookRotation(d, up));
}

}  // namespace ss
