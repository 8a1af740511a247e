#pragma once
// The status panel of `botkontrol`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_botkontrol : public StatusPanelOf<bl_botkontrol> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
