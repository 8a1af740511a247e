/*
 * Registers three per-character numbers by name and adds no behaviour of its own.
 */
#include "game/flow/CharacterMenuValues.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(CharacterMenuValues, Behaviour) {
    c.Field("jumpVal", &CharacterMenuValues::jumpVal);
    c.Field("rotateVal", &CharacterMenuValues::rotateVal);
    c.Field("price", &CharacterMenuValues::price);
}

}  // namespace ss
