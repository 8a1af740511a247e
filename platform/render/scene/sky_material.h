#pragma once
// A sky the scene can switch to: the colours of the gradient drawn behind everything, from the
// top of the screen to the horizon. It draws nothing by itself; applying it copies its colours
// into the scene's render settings. Main thread only.
#include "platform/core/component.h"
#include "platform/math/color.h"

namespace ss {

class RenderSettingsComponent;

class SkyMaterial : public Component {
 public:
    Color topColor{0.35f, 0.6f, 0.95f, 1.0f};
    Color bottomColor{0.8f, 0.9f, 1.0f, 1.0f};

    void ApplyTo(RenderSettingsComponent& settings) const;
};

}  // namespace ss
