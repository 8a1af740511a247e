/*
 * Exposes ark_red() as a named operation that logs, then runs Act().
 */
#include "game/community/red.h"

#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(red, EntryAction) { c.Operation("ark_red", &red::ark_red); }

void red::ark_red() {
    Log::Debug("Kabulll");
    Act();
}

}  // namespace ss
