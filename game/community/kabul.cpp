/*
 * Exposes ark_kabul() as a named operation that logs and then runs EntryAction's Act().
 */
#include "game/community/kabul.h"

#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(kabul, EntryAction) { c.Operation("ark_kabul", &kabul::ark_kabul); }

void kabul::ark_kabul() {
    Log::Debug("Kabulll");
    Act();
}

}  // namespace ss
