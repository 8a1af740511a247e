#pragma once
// The status panel of `son_20`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_son_20 : public StatusPanelOf<bl_son_20> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
