#pragma once
// A follower that mirrors another object's motion: it moves by the opposite of the followed
// object's vertical and depth motion (its own x stays) and copies its change of pitch, every
// frame. Plain Euler differences, no wrapping. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace ss {

class Object;

class AyakTakip : public Behaviour {
 public:
    Object* takipEdilecek = nullptr;  // the object followed

    void OnStart() override;
    void OnFrame() override;

 private:
    void Remember();
    Vec3 lastPosition_;
    Vec3 lastEuler_;
    bool remembered_ = false;
};

}  // namespace ss
