#pragma once
// Who may touch whom, and with what surface: the layer matrix and the pairing rules applied in
// Bullet's broadphase, the per-child layer test inside compound shapes, and the combination of
// the two colliders' materials on every new contact point. Private to platform/physics.
//
// Bullet takes the child-shape and contact-point hooks as process-wide function pointers; they
// consult the rules of the one live physics world (there is one World at a time).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>

namespace ss::bullet {

struct SimObject;

class CollisionRules : public btOverlapFilterCallback {
 public:
    static constexpr int kLayerCount = 32;

    CollisionRules();
    ~CollisionRules() override;

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    void Reset();
    // Layers that may touch any of the given ones.
    uint32_t CollidesWith(uint32_t layerBits) const;

    // Pairing of two objects, whatever their layers: a trigger needs a body on one side, a
    // solid contact needs a dynamic body on one side, and nothing pairs with its own body.
    static bool MayPair(const SimObject& a, const SimObject& b);

 private:
    static bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b);
    static bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0,
                                 int index0, const btCollisionObjectWrapper* w1, int part1, int index1);

    std::array<uint32_t, kLayerCount> masks_;
};

}  // namespace ss::bullet
