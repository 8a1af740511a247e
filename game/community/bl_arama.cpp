/*
 * Registers the panel with its animation fields and ties its statics to the class reset.
 */
#include "game/community/bl_arama.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_arama, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_arama) { bl_arama::ResetClass(); }

}  // namespace ss
