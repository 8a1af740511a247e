#pragma once
// The status panel of `ark_liste_id`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_ark_liste : public StatusPanelOf<bl_ark_liste> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
