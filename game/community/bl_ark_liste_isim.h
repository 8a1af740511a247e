#pragma once
// The status panel of `ark_liste_isim`.
#include "game/community/StatusPanelOf.h"

namespace ss {

class bl_ark_liste_isim : public StatusPanelOf<bl_ark_liste_isim> {
 public:
    static constexpr bool kShowsStatus = true;
};

}  // namespace ss
