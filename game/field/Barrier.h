#pragma once
// A barrier that reveals its prop for good once anything has moved it from where it started.
// Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace ss {

class Object;

class Barrier : public Behaviour {
 public:
    Object* barrierProp = nullptr;  // shown when the barrier has moved
    Vec3 tempPos;                   // start position (world)

    void OnStart() override;
    void OnFrame() override;

 private:
};

}  // namespace ss
