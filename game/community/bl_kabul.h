#pragma once
// The status panel of `kabul`.
// It shows no status text: its request's updates change nothing on screen.
// It has no animation players.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_kabul : public StatusPanelOf<bl_kabul> {
 public:
    static constexpr bool kShowsStatus = false;
};

}  // namespace ss
