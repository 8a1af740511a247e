/*
 * Registers the panel with an empty description and hooks up its ResetClass().
 */
#include "game/community/bl_kabul.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_kabul, StatusPanel) {}
SS_STATIC_RESET(bl_kabul) { bl_kabul::ResetClass(); }

}  // namespace ss
