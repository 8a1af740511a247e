/*
 * Registers the light's data fields, checks their values and turns the component into a Light at a
 * pose the caller passes in.
 */
#include "platform/render/scene/light_component.h"

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(LightComponent, Component) {
    Registry::AddEnumNames(typeid(LightType), {{"Directional", 0}, {"Point", 1}});
    c.Field("lightType", &LightComponent::lightType);
    c.Field("color", &LightComponent::color);
    c.Field("intensity", &LightComponent::intensity);
    c.Field("range", &LightComponent::range);
}

Light LightComponent::ToLight(Vec3 position, Quat rotation) const {
    Light light;
    light.type = lightType;
    light.position = position;
    light.direction = rotation * Vec3::Forward();
    light.color = color;
    light.intensity = intensity;
    light.range = range;
    // An inactive light is still returned, marked disabled, so whoever reads the Light has to skip
    // it.
    light.enabled = IsActiveAndEnabled();
    return light;
}

void LightComponent::CheckData(DataCheck& check) const {
    // Zero intensity passes but zero range does not, for directional lights too; NaN fails both.
    if (!(intensity >= 0)) check.Fail("intensity", "must not be negative");
    if (!(range > 0)) check.Fail("range", "must be greater than 0");
}

}  // namespace ss
