#pragma once
// A follow rig: every physics step it moves its own body towards the player's body plus the
// offset it had at creation. Three timed effects for scene events: a short random shake, a
// field-of-view pulse, and a jump by the offset 0.1 s (game time) after it is asked for. The
// follow pauses while a shake runs or a jump is pending. Main thread only.
//
// The rig's object carries its RigidBody (moved as a physics move) and its CameraComponent (the
// field of view goes through its aspect-fit accessor).
#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace ss {

class Object;

class Kamera_A : public Behaviour {
 public:
    Object* player = nullptr;              // the object whose body is followed
    Object* initialCameraPoint = nullptr;  // start pose of the camera
    float speed = 1;                       // follow rate per second

    // Jumps by the offset after 0.1 s of game time, from wherever the camera is then.
    void KameraTeleport();
    // One shake at a time; a request while one runs is ignored.
    void CameraShaker();
    // One pulse at a time; a request while one runs is ignored.
    void FovEfekt();

    // Runs by name from KameraTeleport's delayed call; not meant for scene events.
    void Teleport();

    void OnPhysicsStep() override;

    // Effect state, for the scene's other behaviours and tests.
    bool Shaking() const { return shaking; }
    bool FovPulsing() const { return fovayarliyor; }
    bool Teleporting() const { return teleporting; }
    Vec3 Offset() const { return offset; }

 protected:
    void OnCreate() override;
    // Deactivation ends the effect routines: their flags must not stay set, or the follow would
    // stay suspended and no effect could start again.
    void OnDisable() override;

 private:
    Routine CamShake();
    Routine FovAyarlayici();

    Vec3 offset;  // camera minus player at creation
    bool shaking = false;
    bool fovayarliyor = false;
    bool teleporting = false;
    float pulseInitialFov_ = 0;  // restored if the pulse is cut short
};

}  // namespace ss
