#pragma once
// Reading the scene side of a pose. Private to platform/physics.
#include <cstdint>

#include "platform/core/object.h"
#include "platform/physics/body_pose.h"

namespace ss::bullet {

// Changes whenever the transform of the object or of any object above it is written, or the
// object gets another parent.
inline uint64_t ChainVersion(const Object& object) {
    uint64_t h = 1469598103934665603ull;
    for (const Object* o = &object; o; o = o->Parent()) {
        h = (h ^ o->GetTransform().Version()) * 1099511628211ull;
        h = (h ^ reinterpret_cast<uintptr_t>(o)) * 1099511628211ull;
    }
    return h;
}

inline BodyPose WorldPose(const Object& object) {
    const Transform& t = object.GetTransform();
    return {t.Position(), t.Rotation()};
}

inline int Depth(const Object& object) {
    int d = 0;
    for (const Object* o = object.Parent(); o; o = o->Parent()) ++d;
    return d;
}

}  // namespace ss::bullet
