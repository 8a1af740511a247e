/*
 * Registers the panel, letting StatusPanel describe the animations, and ties ResetClass() to the
 * static reset.
 */
#include "game/community/bl_mesaj_gonder.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_mesaj_gonder, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_mesaj_gonder) { bl_mesaj_gonder::ResetClass(); }

}  // namespace ss
