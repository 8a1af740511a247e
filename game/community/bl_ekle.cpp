/*
 * Registers the panel with an empty description and hooks up its ResetClass().
 */
#include "game/community/bl_ekle.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_ekle, StatusPanel) {}
SS_STATIC_RESET(bl_ekle) { bl_ekle::ResetClass(); }

}  // namespace ss
