/*
 * Ties a collider to the physics world: enabling adds it, disabling removes it, and destruction
 * makes the world forget it. The world's record of it sits in state_, which may be null, so it is
 * tested before each use here.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/bullet/collider_state.h"
#include "platform/physics/physics_world.h"

namespace ss {

SS_REGISTER_ABSTRACT(Collider, Component) {
    Registry::AddEnumNames(typeid(PhysicsMaterial::Combine),
                           {{"Average", 0}, {"Minimum", 1}, {"Multiply", 2}, {"Maximum", 3}});
    c.Field("center", &Collider::center)
        .Field("isTrigger", &Collider::isTrigger)
        .Field("material", &Collider::material);
}

// Defined here, where ColliderState is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
Collider::Collider() = default;

Collider::~Collider() {
    if (state_ && state_->world) state_->world->ForgetCollider(*this);
}

void Collider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (state_ && state_->world) state_->world->RemoveCollider(*this);
}

// The owner counts only while live is set; otherwise the answer is null, as for a static collider.
RigidBody* Collider::AttachedRigidBody() const { return state_ && state_->live ? state_->owner : nullptr; }

int Collider::Layer() const { return GetObject().Layer(); }

void Collider::CheckData(DataCheck& check) const {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        check.Fail("center", "must be finite");
    if (!std::isfinite(material.friction) || material.friction < 0)
        check.Fail("material.friction", "must be a finite number, 0 or more");
    if (!std::isfinite(material.bounciness) || material.bounciness < 0 || material.bounciness > 1)
        check.Fail("material.bounciness", "must be between 0 and 1");
}

}  // namespace ss
