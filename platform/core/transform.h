#pragma once
// Position, rotation and scale of an object, local to its parent. World values are derived
// from the parent chain and kept until a write to this transform or to one of its parents (or
// a change of parent) drops them for the whole subtree; writes bump Version() so physics can
// tell a transform that code moved from one it moved itself.
#include <cstdint>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

class Object;

enum class Space { World, Self };

class Transform {
 public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    Object& GetObject() const { return *owner_; }
    Transform* Parent() const;

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    // Euler angles in the engine order, each in [0, 360).
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());

    // Increases on every write to this transform (not on writes to its parents).
    uint64_t Version() const { return version_; }

    // Drops the cached world values of this transform and everything below it. Writes call it;
    // so does a change of parent.
    void Invalidate();

 private:
    void Changed();
    // Brings the cached world values up to date, parents first.
    void Refresh() const;

    Object* owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    uint64_t version_ = 0;
    // A stale transform's whole subtree is stale too: refreshing one refreshes its parents first.
    mutable bool stale_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::One();
};

}  // namespace ss
