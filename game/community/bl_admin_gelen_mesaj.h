#pragma once
// The status panel of `admin_gelen_mesaj`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_admin_gelen_mesaj : public StatusPanelOf<bl_admin_gelen_mesaj> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
