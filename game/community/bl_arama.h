#pragma once
// The status panel of `arama`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_arama : public StatusPanelOf<bl_arama> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
