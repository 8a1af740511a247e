/*
 * Copies a stored pair of sky gradient colours into a render settings component, leaving its fog
 * and ambient light as they are.
 */
#include "platform/render/scene/sky_material.h"

#include "platform/core/registry.h"
#include "platform/render/scene/render_settings_component.h"

namespace ss {

SS_REGISTER(SkyMaterial, Component) {
    c.Field("topColor", &SkyMaterial::topColor);
    c.Field("bottomColor", &SkyMaterial::bottomColor);
}

void SkyMaterial::ApplyTo(RenderSettingsComponent& settings) const {
    settings.skyTopColor = topColor;
    settings.skyBottomColor = bottomColor;
}

}  // namespace ss
