#pragma once
// One physics step and what surrounds it. Before Bullet steps, what code changed since the last
// step reaches the simulation in a fixed order: the scene's settings, collider ownership and
// shapes, the layer matrix, each body's fields, moves, drags and pending accelerations, the
// write order, the riding triggers, and the joints with their drives. After it, poses go back
// to the transforms, parents before children, and the contact tracker reads the step's
// contacts. Private to platform/physics.
#include "platform/physics/body_pose.h"

namespace ss {
class ConfigurableJoint;
class RigidBody;
}  // namespace ss

namespace ss::bullet {

class BodyRegistry;
class BulletWorld;
class ContactEvents;
class ContactTracker;
class ShapeSync;
class WorldSettings;
struct BodyState;
struct JointState;

class Stepper {
 public:
    Stepper(BulletWorld& bullet, BodyRegistry& registry, ShapeSync& shapes, WorldSettings& settings,
            ContactTracker& contacts, ContactEvents& events)
        : bullet_(bullet),
          registry_(registry),
          shapes_(shapes),
          settings_(settings),
          contacts_(contacts),
          events_(events) {}

    // One Bullet step of exactly dt seconds.
    void Step(float dt);
    // Brings one body up to date with its fields and shape before code acts on it directly.
    void Prepare(RigidBody& b);

 private:
    void ApplyBodyFields(RigidBody& b);
    void ApplyMass(RigidBody& b, BodyState& st, float mass, int freeze);
    void SetKind(RigidBody& b, BodyState& st);
    void SyncBody(RigidBody& b, float dt);
    void Teleport(BodyState& st, const BodyPose& pose);
    void FinishBodies();
    void Connect(ConfigurableJoint& j, JointState& js);
    void SyncJoints(float dt);

    BulletWorld& bullet_;
    BodyRegistry& registry_;
    ShapeSync& shapes_;
    WorldSettings& settings_;
    ContactTracker& contacts_;
    ContactEvents& events_;
};

}  // namespace ss::bullet
