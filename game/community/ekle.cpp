/*
 * Exposes ark_ekle() as a named operation that runs EntryAction's Act().
 */
#include "game/community/ekle.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(ekle, EntryAction) { c.Operation("ark_ekle", &ekle::ark_ekle); }

void ekle::ark_ekle() { Act(); }

}  // namespace ss
