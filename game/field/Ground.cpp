/*
 * Filters new contacts by layer and passes a player touch to the roster's DieGround; without a
 * roster the touch is only logged.
 */
#include "game/field/Ground.h"

#include "game/flow/CharacterManager.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

namespace {
constexpr int kPlayerLayer = 8;
}

SS_REGISTER(Ground, Behaviour) {}

void Ground::OnContactBegin(const Contact& contact) {
    if (contact.otherLayer != kPlayerLayer) return;
    Log::Info("Die");
    if (CharacterManager* roster = CharacterManager::_instance) roster->DieGround();
}

}  // namespace ss
