#pragma once
// The status panel of `admin_mesaji`.
// It shows no status text: its request's updates change nothing on screen.
// It has no animation players.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_admin_mesaji : public StatusPanelOf<bl_admin_mesaji> {
 public:
    static constexpr bool kShowsStatus = false;
};

}  // namespace ss
