#include "platform/ui/image.h"

#include <cmath>

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(Image, Graphic) {
    Registry::AddEnumNames(typeid(Image::FillMethod),
                           {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
    c.Field("sprite", &Image::sprite);
    c.Field("fillMethod", &Image::fillMethod);
    c.Field("fillAmount", &Image::fillAmount);
    c.Field("fillOrigin", &Image::fillOrigin);
    c.Field("fillClockwise", &Image::fillClockwise);
    c.Field("preserveAspect", &Image::preserveAspect);
}

// The field is public for scene data and may hold anything; readers always see a fill.
float Image::FillAmount() const { return std::isnan(fillAmount) ? 0.0f : Clamp01(fillAmount); }

void Image::SetFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount); }

}  // namespace ss
