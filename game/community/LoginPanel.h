#pragma once
// The login-panel base: the status panel `giris_mesaji` reports to.
#include "game/community/StatusPanelOf.h"

namespace ss {

class LoginPanel : public StatusPanelOf<LoginPanel> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
