/*
 * Exposes a style word and two ratings as scene fields, and reports a rating outside its range to
 * the data check.
 */
#include "game/screens/CharacterTraits.h"

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(CharacterTraits, Component) {
    c.Field("title", &CharacterTraits::title);
    c.Field("bounce", &CharacterTraits::bounce);
    c.Field("spin", &CharacterTraits::spin);
}

void CharacterTraits::CheckData(DataCheck& check) const {
    // Both ends are inclusive: 1 and 5 pass, 0 and 6 fail.
    if (bounce < 1 || bounce > 5) check.Fail("bounce", "must be from 1 to 5");
    if (spin < 1 || spin > 5) check.Fail("spin", "must be from 1 to 5");
}

}  // namespace ss
