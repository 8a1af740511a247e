#pragma once
// The status panel of `ark_istek`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_ark_istek : public StatusPanelOf<bl_ark_istek> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
