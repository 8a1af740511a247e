/*
 * Registers the panel with StatusPanel's animation description and hooks ResetClass() into the
 * static reset.
 */
#include "game/community/bl_hava_login.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_hava_login, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_hava_login) { bl_hava_login::ResetClass(); }

}  // namespace ss
