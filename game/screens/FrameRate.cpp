/*
 * Asks the application for a fixed target frame rate once, at start.
 */
#include "game/screens/FrameRate.h"

#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace ss {

SS_REGISTER(FrameRate, Behaviour) {}

void FrameRate::OnStart() { Application::SetTargetFrameRate(kTargetFrameRate); }

}  // namespace ss
