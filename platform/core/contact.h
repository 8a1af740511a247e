#pragma once
#include "platform/math/vec3.h"

namespace ss {

class Collider;
class Object;
class RigidBody;

// What a behaviour learns when its collider starts touching another one.
struct Contact {
    Collider* other = nullptr;       // the other collider
    Object* otherObject = nullptr;   // the other collider's object
    RigidBody* otherBody = nullptr;  // the body the other collider belongs to, if any
    int otherLayer = 0;
    Vec3 point;             // a contact point in world space
    Vec3 relativeVelocity;  // other body's velocity minus ours at the start of the touch, m/s
};

}  // namespace ss
