#pragma once
// The interstitial hook: each enable of its panel asks the ad manager, which decides whether
// an interstitial is offered (every third call of the app run).
#include "platform/core/behaviour.h"

namespace ss {

class InterPanelFinal : public Behaviour {
 protected:
    void OnEnable() override;
};

}  // namespace ss
