#include "platform/core/time.h"

namespace ss {

Time::State& Time::S() {
    static State s;
    return s;
}

float Time::DeltaTime() { return S().inPhysicsStep ? S().fixedDeltaTime : S().deltaTime; }
float Time::UnscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) S().fixedDeltaTime = seconds;
}
float Time::TimeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
double Time::GameTime() { return S().inPhysicsStep ? S().fixedTime : S().gameTime; }
double Time::RealTime() { return S().realTime; }
uint64_t Time::FrameCount() { return S().frameCount; }
uint64_t Time::PhysicsStepCount() { return S().stepCount; }
bool Time::InPhysicsStep() { return S().inPhysicsStep; }

namespace {
int g_targetFrameRate = -1;
bool g_quit = false;
}  // namespace
int Application::TargetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
void Application::Quit() { g_quit = true; }
bool Application::QuitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }

}  // namespace ss
