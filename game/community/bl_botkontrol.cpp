/*
 * Registers the panel with StatusPanel's animation description and runs ResetClass() on a static
 * reset.
 */
#include "game/community/bl_botkontrol.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_botkontrol, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_botkontrol) { bl_botkontrol::ResetClass(); }

}  // namespace ss
