/*
 * Keeps _instance on the recorder created last, so RecordCharacterMove can find the list to fill.
 */
#include "game/opponents/RecordAI.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

RecordAI* RecordAI::_instance = nullptr;

SS_REGISTER(RecordAI, MotionUploader) {}
SS_STATIC_RESET(RecordAI) { RecordAI::_instance = nullptr; }

void RecordAI::OnCreate() { _instance = this; }
void RecordAI::OnDestroy() {
    // Leaves a newer recorder's pointer alone.
    if (_instance == this) _instance = nullptr;
}

}  // namespace ss
