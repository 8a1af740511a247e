#pragma once
// The registration panel; no request reports to it, so its status text never changes.
// It has no animation players.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_kayit : public StatusPanelOf<bl_kayit> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
