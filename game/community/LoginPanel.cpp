/*
 * Registers the panel with its animation fields and resets its class-wide state.
 */
#include "game/community/LoginPanel.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(LoginPanel, StatusPanel) { StatusPanel::DescribeAnimations(c); }
SS_STATIC_RESET(LoginPanel) { LoginPanel::ResetClass(); }

}  // namespace ss
