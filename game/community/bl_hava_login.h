#pragma once
// The status panel of `hava_Sarti`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_hava_login : public StatusPanelOf<bl_hava_login> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
