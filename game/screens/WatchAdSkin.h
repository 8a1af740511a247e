#pragma once
// Sits on a direct child of a skin entry: a press marks that skin watched at once (no video is
// asked for) and redraws the skin grid.
#include "platform/core/behaviour.h"

namespace ss {

class WatchAdSkin : public Behaviour {
 public:
    void WatchAdskin();
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
