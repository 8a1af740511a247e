/*
 * Registers the panel directly under StatusPanel, with its animation fields, and resets its class
 * statics.
 */
#include "game/community/bl_ark_istek.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_ark_istek, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_ark_istek) { bl_ark_istek::ResetClass(); }

}  // namespace ss
