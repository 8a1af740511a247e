#pragma once
// The scene's look: fog, ambient light and the sky gradient (see RenderSettings for what each
// value does). A scene carries one; the weather presets change it while the game runs through
// Current(). When several are live the one enabled last wins; with none the renderer uses the
// RenderSettings defaults. Main thread only.
#include "platform/core/component.h"
#include "platform/render/scene/render_settings.h"

namespace ss {

class RenderSettingsComponent : public Component {
 public:
    FogMode fogMode = FogMode::Off;
    Color fogColor = RenderSettings{}.fogColor;
    float fogDensity = RenderSettings{}.fogDensity;  // exponential fog, per metre
    float fogStart = RenderSettings{}.fogStart;      // linear fog, metres from the camera
    float fogEnd = RenderSettings{}.fogEnd;
    Color ambientColor = RenderSettings{}.ambientColor;
    float ambientIntensity = RenderSettings{}.ambientIntensity;
    Color skyTopColor = RenderSettings{}.skyTopColor;
    Color skyBottomColor = RenderSettings{}.skyBottomColor;

    // The live settings of the running scene; null when it has none.
    static RenderSettingsComponent* Current();
    // What the renderer draws with: the current component's values, or the defaults.
    static RenderSettings CurrentSettings();

    RenderSettings ToRenderSettings() const;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ss
