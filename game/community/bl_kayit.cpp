/*
 * Registers the panel with an empty description, although its kShowsStatus is true.
 */
#include "game/community/bl_kayit.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

SS_REGISTER(bl_kayit, StatusPanel) {}
SS_STATIC_RESET(bl_kayit) { bl_kayit::ResetClass(); }

}  // namespace ss
