/*
 * Registers the panel with an empty description and hooks up ResetClass().
 */
#include "game/community/bl_red.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_red, StatusPanel) {}
SS_STATIC_RESET(bl_red) { bl_red::ResetClass(); }

}  // namespace ss
