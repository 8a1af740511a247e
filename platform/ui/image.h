#pragma once
// A sprite (or a plain coloured rect when no sprite is named), optionally drawn only in part:
// fillAmount 0..1 of it along the fill method. The renderer looks the sprite up by name.
#include <string>

#include "platform/ui/graphic.h"

namespace ss {

class Image : public Graphic {
 public:
    // None draws the whole image whatever the fill amount.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    std::string sprite;  // renderer's sprite name; empty: a plain rect in `color`
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1; read and write it through FillAmount / SetFillAmount
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    bool preserveAspect = false;

    // Always in [0, 1]: writing more than 1 stores 1, less than 0 stores 0.
    float FillAmount() const;
    void SetFillAmount(float amount);
};

}  // namespace ss
