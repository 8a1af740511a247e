/*
 * Holds a stack of the enabled settings components and answers from its top. Enabling pushes a
 * component and disabling takes it out wherever it stands, so Current follows the latest one still
 * enabled. CurrentSettings copies that component into a plain value, or gives the defaults when
 * the stack is empty.
 */
#include "platform/render/scene/render_settings_component.h"

#include <algorithm>
#include <vector>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

namespace {
// Live components, the latest enabled last; disabling one hands over to the one before it.
std::vector<RenderSettingsComponent*>& Live() {
    static std::vector<RenderSettingsComponent*> live;
    return live;
}
}  // namespace

SS_REGISTER(RenderSettingsComponent, Component) {
    Registry::AddEnumNames(typeid(FogMode), {{"Off", 0}, {"Linear", 1}, {"Exponential", 2}});
    c.Field("fogMode", &RenderSettingsComponent::fogMode);
    c.Field("fogColor", &RenderSettingsComponent::fogColor);
    c.Field("fogDensity", &RenderSettingsComponent::fogDensity);
    c.Field("fogStart", &RenderSettingsComponent::fogStart);
    c.Field("fogEnd", &RenderSettingsComponent::fogEnd);
    c.Field("ambientColor", &RenderSettingsComponent::ambientColor);
    c.Field("ambientIntensity", &RenderSettingsComponent::ambientIntensity);
    c.Field("skyTopColor", &RenderSettingsComponent::skyTopColor);
    c.Field("skyBottomColor", &RenderSettingsComponent::skyBottomColor);
}

// Forgets the pointers without deleting the components, which the list does not own.
SS_STATIC_RESET(RenderSettingsComponent) { Live().clear(); }

RenderSettingsComponent* RenderSettingsComponent::Current() {
    return Live().empty() ? nullptr : Live().back();
}

RenderSettings RenderSettingsComponent::CurrentSettings() {
    const RenderSettingsComponent* c = Current();
    return c ? c->ToRenderSettings() : RenderSettings{};
}

RenderSettings RenderSettingsComponent::ToRenderSettings() const {
    // A field left out here would keep its default and never reach the renderer, so extend this
    // together with RenderSettings.
    RenderSettings s;
    s.fogMode = fogMode;
    s.fogColor = fogColor;
    s.fogDensity = fogDensity;
    s.fogStart = fogStart;
    s.fogEnd = fogEnd;
    s.ambientColor = ambientColor;
    s.ambientIntensity = ambientIntensity;
    s.skyTopColor = skyTopColor;
    s.skyBottomColor = skyBottomColor;
    return s;
}

void RenderSettingsComponent::OnEnable() {
    // Taken out first so a component stands in the list at most once, and enabling it again moves
    // it to the top.
    std::erase(Live(), this);
    Live().push_back(this);
}

void RenderSettingsComponent::OnDisable() { std::erase(Live(), this); }

void RenderSettingsComponent::CheckData(DataCheck& check) const {
    // Written as a negated test so that NaN fails too.
    if (!(fogDensity >= 0)) check.Fail("fogDensity", "must not be negative");
    // Checked for linear fog only: the other modes may hold any start and end.
    if (fogMode == FogMode::Linear && !(fogEnd > fogStart))
        check.Fail("fogEnd", "must be greater than fogStart");
    if (!(ambientIntensity >= 0)) check.Fail("ambientIntensity", "must not be negative");
}

}  // namespace ss
