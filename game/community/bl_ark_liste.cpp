/*
 * Registers the panel with StatusPanel's animation description and ties ResetClass() to the static
 * reset.
 */
#include "game/community/bl_ark_liste.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_ark_liste, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_ark_liste) { bl_ark_liste::ResetClass(); }

}  // namespace ss
