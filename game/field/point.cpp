/*
 * Turns a trigger touch into a count on the current level, then calls the level's show method for
 * that mode. The collect and boss branches are independent, so with both flags set one touch can
 * run both.
 */
#include "game/field/point.h"

#include "game/flow/Level.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/scene/mesh_renderer.h"

namespace ss {

namespace {
constexpr int kPlayerLayer = 8;
constexpr int kOpponentLayer = 11;
}  // namespace

SS_REGISTER(point, Behaviour) { c.Field("once", &point::once); }

void point::OnTriggerEnter(Collider& other) {
    Level* level = Level::Current();
    if (!level) {
        Log::Warn("point ", GetObject().Name(), ": no current level; the collectible does nothing");
        return;
    }
    Level::M_System& m = level->m_system;
    if (m.collect) {
        TakeAway();
        m.collectCountRt += 1;
        level->CollectShow();
    }
    if (m.boss && once) {
        once = false;
        const int layer = other.Layer();
        if (layer == kPlayerLayer)
            m.bossCountRt += 1;
        else if (layer == kOpponentLayer)
            m.bossCountEnemy += 1;
        TakeAway();
        // Called after the counts have changed, so the level works with the new numbers.
        level->BossCollectShow();
    }
}

// Switches off components and leaves the object active. Solid colliders on the object stay
// enabled, and the mesh search reaches into the children.
void point::TakeAway() {
    for (Collider* c : GetObject().GetComponents<Collider>())
        if (c->isTrigger) c->SetEnabled(false);
    for (MeshRenderer* mesh : GetObject().GetComponentsInChildren<MeshRenderer>(true))
        mesh->SetEnabled(false);
}

}  // namespace ss
