/*
 * Keeps _instance on the recorder created last; building and sending the form is left to
 * MotionUploader.
 */
#include "game/opponents/FirstGamePlayRecorder.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

FirstGamePlayRecorder* FirstGamePlayRecorder::_instance = nullptr;

SS_REGISTER(FirstGamePlayRecorder, MotionUploader) {}
SS_STATIC_RESET(FirstGamePlayRecorder) { FirstGamePlayRecorder::_instance = nullptr; }

void FirstGamePlayRecorder::OnCreate() { _instance = this; }
void FirstGamePlayRecorder::OnDestroy() {
    // A newer recorder may already hold the pointer, so only its current owner clears it.
    if (_instance == this) _instance = nullptr;
}

}  // namespace ss
