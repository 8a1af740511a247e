#pragma once
// World poses for drawing a frame: objects with a simulated RigidBody are placed between their
// last two physics steps (alpha 0 the pose before the last step, 1 after it) and their children
// follow; everything else is where its Transform says. Each object is worked out once per frame
// and remembered until the next Begin. Main thread only.
#include <unordered_map>

#include "platform/math/mat4.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

class Object;

class InterpolatedPoses {
 public:
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale = Vec3::One();  // lossy, like Transform::LossyScale
        Mat4 matrix;               // local to world
    };

    // Forgets the last frame's poses.
    void Begin(float alpha);
    float Alpha() const { return alpha_; }
    const Pose& Of(const Object& object);
    // The pose of a child from its parent's, for walks that already hold the parent's.
    const Pose& OfChild(const Object& child, const Pose& parent);

 private:
    Pose Compute(const Object& object, const Pose* parent) const;

    float alpha_ = 1.0f;
    std::unordered_map<const Object*, Pose> poses_;
};

}  // namespace ss
