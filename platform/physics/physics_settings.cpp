/*
 * Hands a scene's gravity, step length and ignored layer pairs to the physics world while the
 * component is enabled, and checks those values as data.
 */
#include "platform/physics/physics_settings.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace ss {

SS_REGISTER(PhysicsSettings, Component) {
    c.Field("gravity", &PhysicsSettings::gravity)
        .Field("fixedTimestep", &PhysicsSettings::fixedTimestep)
        .Field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs);
}

void PhysicsSettings::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().UseSettings(*this); }

void PhysicsSettings::OnDisable() {
    // FindSystem, unlike the GetSystem in OnEnable, can give null, and then there is nothing to
    // drop the settings from.
    if (PhysicsWorld* w = GetWorld().FindSystem<PhysicsWorld>()) w->DropSettings(*this);
}

void PhysicsSettings::CheckData(DataCheck& check) const {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
        check.Fail("gravity", "must be finite");
    // Zero and negative steps fail too, because PhysicsWorld::PhysicsStep skips a dt that is not
    // above 0.
    if (!std::isfinite(fixedTimestep) || !(fixedTimestep > 0)) check.Fail("fixedTimestep", "must be above 0");
    for (const LayerPair& p : ignoredLayerPairs)
        if (p.a < 0 || p.a >= PhysicsWorld::kLayerCount || p.b < 0 || p.b >= PhysicsWorld::kLayerCount)
            check.Fail("ignoredLayerPairs", "layers are 0 to 31");
}

}  // namespace ss
