#pragma once
// The status panel of `ekle`.
// It shows no status text: its request's updates change nothing on screen.
// It has no animation players.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_ekle : public StatusPanelOf<bl_ekle> {
 public:
    static constexpr bool kShowsStatus = false;
};

}  // namespace ss
