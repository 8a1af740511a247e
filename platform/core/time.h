#pragma once
// The engine clock. Game code takes time only from here, never from the system clock.
// Game time = real time x time scale; the time scale is shared by everyone, last writer wins.
#include <cstdint>

namespace ss {

class Time {
 public:
    // Scaled seconds of this frame; the fixed step length inside a physics step; 0 at scale 0.
    static float DeltaTime();
    // Real seconds of this frame (clamped like the scaled one), whatever the time scale.
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Game seconds since start (the step's time inside a physics step).
    static double GameTime();
    // Real seconds since start.
    static double RealTime();
    static uint64_t FrameCount();
    static uint64_t PhysicsStepCount();
    // Frame times longer than this are cut to it, so a stall does not explode the simulation.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;

 private:
    friend class World;
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        double gameTime = 0;
        double fixedTime = 0;
        double realTime = 0;
        uint64_t frameCount = 0;
        uint64_t stepCount = 0;
        bool inPhysicsStep = false;
    };
    static State& S();
};

class Application {
 public:
    // The frame rate the windowed loop aims for; headless runs simulate their own.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace ss
