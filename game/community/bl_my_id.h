#pragma once
// The status panel of `my_id`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_my_id : public StatusPanelOf<bl_my_id> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
