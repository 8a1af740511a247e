/*
 * Decides which objects collide and with what friction and bounce. The broadphase filter rejects
 * whole pairs first, by kind and by the layers each object holds; for compounds,
 * ChildShapesCollide then tests the layers of each pair of children, and CombineMaterials sets the
 * values of each new contact point. The layer masks are kept symmetric, so the order of a pair
 * makes no difference.
 */
#include "platform/physics/bullet/collision_rules.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/physics/bullet/sim_object.h"
#include "platform/physics/collider.h"

namespace ss::bullet {
namespace {

// Bullet's hooks are plain global function pointers without a context argument, so the static
// callbacks reach the masks through this. The instance built last is the one in use.
CollisionRules* g_active = nullptr;

}  // namespace

CollisionRules::CollisionRules() {
    Reset();
    g_active = this;
    gCompoundChildShapePairCallback = &CollisionRules::ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &CollisionRules::ChildShapesCollide;
    gContactAddedCallback = &CollisionRules::CombineMaterials;
}

CollisionRules::~CollisionRules() {
    // If a newer instance has taken over the hooks, they are left to it.
    if (g_active != this) return;
    g_active = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    gContactAddedCallback = nullptr;
}

bool CollisionRules::LayersCollide(int a, int b) const {
    // A layer out of range collides with everything, and SetLayersCollide ignores it.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (masks_[a] >> b) & 1u;
}

void CollisionRules::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    if (collide) {
        masks_[a] |= 1u << b;
        masks_[b] |= 1u << a;
    } else {
        // Both directions change together: parting layers 2 and 5 clears bit 5 of masks_[2] and
        // bit 2 of masks_[5].
        masks_[a] &= ~(1u << b);
        masks_[b] &= ~(1u << a);
    }
}

void CollisionRules::Reset() { masks_.fill(0xffffffffu); }

// The union over all given layers: bits 0b101 give masks_[0] | masks_[2]. It can let a pair
// through for the sake of one child, which is why compound children are tested again.
uint32_t CollisionRules::CollidesWith(uint32_t layerBits) const {
    uint32_t out = 0;
    for (int i = 0; i < kLayerCount; ++i)
        if ((layerBits >> i) & 1u) out |= masks_[i];
    return out;
}

bool CollisionRules::MayPair(const SimObject& a, const SimObject& b) {
    // Parts of one body never meet, so a body does not set off its own trigger.
    if (a.body && a.body == b.body) return false;
    // A trigger needs a body on at least one side, kinematic or not, while solid pairs need a
    // dynamic one.
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

bool CollisionRules::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const SimObject* a = SimOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    const SimObject* b = SimOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b) return false;
    if (!MayPair(*a, *b)) return false;
    return (a->collidesWith & b->layerBits) != 0;
}

bool CollisionRules::ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    // Our shapes carry their collider's layer in the user index.
    if (!g_active || a->getUserIndex() < 0 || b->getUserIndex() < 0) return true;
    return g_active->LayersCollide(a->getUserIndex(), b->getUserIndex());
}

bool CollisionRules::CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                      int index0, const btCollisionObjectWrapper* w1, int, int index1) {
    const SimObject* sa = SimOf(w0->getCollisionObject());
    const SimObject* sb = SimOf(w1->getCollisionObject());
    const Collider* a = sa ? sa->ColliderAt(index0) : nullptr;
    const Collider* b = sb ? sb->ColliderAt(index1) : nullptr;
    // Without a collider on both sides, the point keeps the friction and restitution Bullet worked
    // out itself.
    if (!a || !b) return false;
    const PhysicsMaterial& ma = a->material;
    const PhysicsMaterial& mb = b->material;
    cp.m_combinedFriction =
        PhysicsMaterial::Combined(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicsMaterial::Combined(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return false;
}

}  // namespace ss::bullet
