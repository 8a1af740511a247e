#pragma once
// The status panel of `red`.
// It shows no status text: its request's updates change nothing on screen.
// It has no animation players.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_red : public StatusPanelOf<bl_red> {
 public:
    static constexpr bool kShowsStatus = false;
};

}  // namespace ss
