/*
 * Reads and sets one clock state shared by the process, which World can also reach as a friend.
 * While inPhysicsStep is set, DeltaTime and GameTime answer with the fixed step's values, so the
 * same calls serve frame code and step code.
 */
#include "platform/core/time.h"

namespace ss {

Time::State& Time::S() {
    static State s;
    return s;
}

float Time::DeltaTime() { return S().inPhysicsStep ? S().fixedDeltaTime : S().deltaTime; }
float Time::UnscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return S().fixedDeltaTime; }
// Zero or less is ignored and the old step kept, while SetTimeScale turns a negative scale into 0.
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) S().fixedDeltaTime = seconds;
}
float Time::TimeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
double Time::GameTime() { return S().inPhysicsStep ? S().fixedTime : S().gameTime; }
double Time::RealTime() { return S().realTime; }
uint64_t Time::FrameCount() { return S().frameCount; }
uint64_t Time::PhysicsStepCount() { return S().stepCount; }

namespace {
int g_targetFrameRate = -1;
}  // namespace
int Application::TargetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }

}  // namespace ss
