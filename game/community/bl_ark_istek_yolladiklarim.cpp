/*
 * Registers the panel class, with the animation fields StatusPanel describes, and hooks its
 * ResetClass() into the static reset.
 */
#include "game/community/bl_ark_istek_yolladiklarim.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_ark_istek_yolladiklarim, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_ark_istek_yolladiklarim) { bl_ark_istek_yolladiklarim::ResetClass(); }

}  // namespace ss
