#pragma once
// The status panel of `mesaj_gonder`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_mesaj_gonder : public StatusPanelOf<bl_mesaj_gonder> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
