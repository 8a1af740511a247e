/*
 * Registers the panel without animation fields; a class reset still drops its login handlers.
 */
#include "game/community/bl_admin_mesaji.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_admin_mesaji, StatusPanel) {}
SS_STATIC_RESET(bl_admin_mesaji) { bl_admin_mesaji::ResetClass(); }

}  // namespace ss
