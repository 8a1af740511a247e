/*
 * Registers the panel with StatusPanel's animation description and runs ResetClass() on a static
 * reset.
 */
#include "game/community/bl_son_20.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_son_20, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(bl_son_20) { bl_son_20::ResetClass(); }

}  // namespace ss
