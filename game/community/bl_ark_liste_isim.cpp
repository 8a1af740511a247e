/*
 * Registers the panel, passing its description on to StatusPanel::DescribeAnimations, and ties
 * ResetClass() to the static reset.
 */
#include "game/community/bl_ark_liste_isim.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_ark_liste_isim, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_ark_liste_isim) { bl_ark_liste_isim::ResetClass(); }

}  // namespace ss
