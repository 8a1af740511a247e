#include "platform/physics/physics_world.h"

#include "platform/log/log.h"
#include "platform/physics/bullet/body_registry.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/bullet/contact_events.h"
#include "platform/physics/bullet/contact_tracker.h"
#include "platform/physics/bullet/shape_sync.h"
#include "platform/physics/bullet/stepper.h"
#include "platform/physics/bullet/world_settings.h"

namespace ss {

// The pieces of the simulation, each in its own file under bullet/: what the world shares and
// is asked about (settings), Bullet itself, the contacts of the last step and their callbacks,
// the registry of components, their shapes, and the step.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner)
        : bullet(settings.Rules()),
          events(contacts),
          registry(owner, bullet, contacts, events),
          shapes(bullet, registry, settings.Rules()),
          stepper(bullet, registry, shapes, settings, contacts, events) {}

    bullet::WorldSettings settings;
    bullet::BulletWorld bullet;
    bullet::ContactTracker contacts;
    bullet::ContactEvents events;
    bullet::BodyRegistry registry;
    bullet::ShapeSync shapes;
    bullet::Stepper stepper;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() { impl_->registry.DetachAll(); }

void PhysicsWorld::PhysicsStep(float dt) {
    if (dt > 0) impl_->stepper.Step(dt);
}

void PhysicsWorld::AfterPhysicsStep() { impl_->events.DeliverStep(); }

// Every scene load starts from a fresh simulation, so a level plays the same whatever ran before
// it in this process; what is kept across the load goes back into it at the next step.
void PhysicsWorld::SceneUnloading() {
    impl_->events.SetUnloading(true);
    impl_->events.Clear();
    impl_->registry.LeaveBullet();
    impl_->bullet.Renew();
    impl_->contacts = bullet::ContactTracker{};
}
void PhysicsWorld::SceneLoaded() { impl_->events.SetUnloading(false); }

Vec3 PhysicsWorld::Gravity() const { return impl_->settings.Gravity(); }
void PhysicsWorld::SetGravity(Vec3 gravity) { impl_->settings.SetGravity(gravity); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Warn("PhysicsWorld: layer pair ", a, ",", b, " is outside 0..", kLayerCount - 1);
        return;
    }
    impl_->settings.SetLayersCollide(a, b, !ignore);
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->settings.Rules().LayersCollide(a, b); }
void PhysicsWorld::ResetLayerCollisions() { impl_->settings.ResetLayers(); }
size_t PhysicsWorld::TouchingPairCount() const { return impl_->contacts.TouchingCount(); }

void PhysicsWorld::AddBody(RigidBody& body) { impl_->registry.AddBody(body); }
void PhysicsWorld::RemoveBody(RigidBody& body) { impl_->registry.RemoveBody(body); }
void PhysicsWorld::ForgetBody(RigidBody& body) { impl_->registry.ForgetBody(body); }
void PhysicsWorld::AddCollider(Collider& collider) { impl_->registry.AddCollider(collider); }
void PhysicsWorld::RemoveCollider(Collider& collider) { impl_->registry.RemoveCollider(collider); }
void PhysicsWorld::ForgetCollider(Collider& collider) { impl_->registry.ForgetCollider(collider); }
void PhysicsWorld::AddJoint(ConfigurableJoint& joint) { impl_->registry.AddJoint(joint); }
void PhysicsWorld::RemoveJoint(ConfigurableJoint& joint) { impl_->registry.RemoveJoint(joint); }
void PhysicsWorld::ForgetJoint(ConfigurableJoint& joint) { impl_->registry.ForgetJoint(joint); }
void PhysicsWorld::Prepare(RigidBody& body) { impl_->stepper.Prepare(body); }

void PhysicsWorld::UseSettings(const PhysicsSettings& settings) { impl_->settings.Use(settings); }
void PhysicsWorld::DropSettings(const PhysicsSettings& settings) { impl_->settings.Drop(settings); }

}  // namespace ss
