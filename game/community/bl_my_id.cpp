/*
 * Registers the panel with StatusPanel's animation description and hooks up its ResetClass().
 */
#include "game/community/bl_my_id.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_my_id, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_my_id) { bl_my_id::ResetClass(); }

}  // namespace ss
