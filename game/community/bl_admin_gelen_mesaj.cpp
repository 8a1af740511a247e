/*
 * Registers the panel with its animation fields; a class reset drops its status text and login
 * handlers.
 */
#include "game/community/bl_admin_gelen_mesaj.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_admin_gelen_mesaj, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_admin_gelen_mesaj) { bl_admin_gelen_mesaj::ResetClass(); }

}  // namespace ss
