#pragma once
// The status panel of `istek_yolladiklarim`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_ark_istek_yolladiklarim : public StatusPanelOf<bl_ark_istek_yolladiklarim> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
