#pragma once
// The rigid-body simulation of the running scene, on Bullet. The World creates it on first use
// and calls it at the physics points of the frame:
//   PhysicsStep(dt)     one Bullet step of exactly dt (stepSimulation(dt, 0)); before it, what
//                       code changed since the last step (fields, transforms, joints, layers)
//                       reaches the simulation; after it, body poses go back to transforms;
//   AfterPhysicsStep()  contact and trigger callbacks of that step, to the live behaviours on
//                       each collider's object and on its body's object, ordered by the pair.
// Callbacks never run inside Bullet. A collider that is disabled, deactivated or destroyed
// while overlapping a trigger gives both sides an exit callback at that moment (not while a
// scene is being unloaded).
//
// Every scene load starts a fresh Bullet world: what is kept across the load goes back into it
// at the next step (its trigger overlaps begin anew). The same scene with the same inputs gives
// the same poses bit for bit, however many scenes ran before it. Main thread only.
#include <memory>

#include "platform/core/engine_system.h"
#include "platform/math/vec3.h"

namespace ss {

class Collider;
class ConfigurableJoint;
class PhysicsSettings;
class RigidBody;

class PhysicsWorld : public EngineSystem {
 public:
    static constexpr int kLayerCount = 32;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void PhysicsStep(float dt) override;
    void AfterPhysicsStep() override;
    void SceneUnloading() override;
    void SceneLoaded() override;

    // m/s², for every body that uses gravity. Default (0, -9.81, 0).
    Vec3 Gravity() const;
    void SetGravity(Vec3 gravity);
    // The layer matrix: every pair collides unless told otherwise. Layers are 0..31.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersCollide(int a, int b) const;
    void ResetLayerCollisions();

    // Solid collider pairs touching after the last step.
    size_t TouchingPairCount() const;

 private:
    friend class RigidBody;
    friend class Collider;
    friend class ConfigurableJoint;
    friend class PhysicsSettings;

    // Registration by the components: Add on enable, Remove on disable, Forget on destruction.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void ForgetBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ForgetCollider(Collider& collider);
    void AddJoint(ConfigurableJoint& joint);
    void RemoveJoint(ConfigurableJoint& joint);
    void ForgetJoint(ConfigurableJoint& joint);
    void UseSettings(const PhysicsSettings& settings);
    void DropSettings(const PhysicsSettings& settings);
    // Brings one body up to date with its fields and shape before code acts on it directly.
    void Prepare(RigidBody& body);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ss
