// A full headless frame of a level with one figure (the test figure on its trampoline, the flow
// controller, the roster, the touch surface, the screen manager, a flip level and the camera rig)
// against the physics step inside that same frame, in one run. A probe behaviour, last in the
// scene, stamps the clock in its own physics callback (the last one before the simulation step)
// and again when a routine waiting for the step resumes (right after the step and its contact
// callbacks). Frame minus step is the game's own logic: behaviours, routines, input, pose
// blending. Goal: the logic costs at most 0.25 of the physics step.
//
// Frames are 0.02 s, one physics step each. The figure bounces by itself; every 150 frames the
// player holds for 40 frames (a spin and its flips). Every 600 frames the scene is loaded afresh
// (not timed), so the figure never wanders off its trampoline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "physics_step_probe.h"
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

using Clock = std::chrono::steady_clock;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(SS_SOURCE_DIR "/tests/fixtures/ragdoll/prefabs/") + name + ".json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LevelScene() {
    return R"({"executionOrder": ["UIManager", "LevelManager", "CharacterManager", "MainCamera", "GameManager"],
      "prefabs": {"Ragdoll": )" +
           Fixture("Ragdoll") + R"(, "Trampoline": )" + Fixture("Trampoline") + R"(},
      "objects": [
        {"name": "UI", "components": [{"type": "UIManager", "totalMoneyGame": "Canvas/Coins", "bar": "Canvas/Bar",
            "panels": ["Canvas/P0", "Canvas/P1", "Canvas/P2", "Canvas/P3", "Canvas/P4", "Canvas/P5", "Canvas/P6"]}]},
        {"name": "Levels", "components": [{"type": "LevelManager", "m_Levels": ["Levels/L0", "Levels/L1", "Levels/L2"],
            "m_Trambolins": ["Levels/T0"]}],
         "children": [{"name": "L0"}, {"name": "L1"},
           {"name": "L2", "components": [{"type": "Level", "m_system": {"flip": true, "flipcount": 1000, "Stage": 1,
               "flipCountText": "Canvas/Flips"}}]},
           {"name": "T0"}]},
        {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Roster/Spare"],
            "m_TempCharacter": "Figure"}], "children": [{"name": "Spare"}]},
        {"name": "Rig", "components": [{"type": "MainCamera", "m_GameTransform": "View"}]},
        {"name": "View", "position": [4, 1, 0]},
        {"name": "Flow", "components": [{"type": "GameManager"}]},
        {"prefab": "Ragdoll"},
        {"prefab": "Trampoline"},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Touch", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "Controller"}, {"type": "Pose"}]},
          {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]},
          {"name": "Flips", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]},
          {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]},
          {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "P3"}, {"name": "P4"}, {"name": "P5"}, {"name": "P6"}]},
        {"name": "Probe", "components": [{"type": "PhysicsStepProbe"}]}
      ]})";
}

constexpr int kReloadFrames = 600;
constexpr int kHoldEvery = 150;
constexpr int kHoldFrames = 40;

void BM_RagdollFrameAgainstPhysicsStep(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    Screen::SetSize(1080, 1920);
    World world;
    world.SetContentRoot(SS_SOURCE_DIR "/content");
    world.GetSystem<EventSystem>();
    const std::string scene = LevelScene();
    bench::PhysicsStepProbe* probe = nullptr;
    auto load = [&] {
        Prefs::SetInt("level", 2);
        world.LoadSceneJson(scene);
        if (LevelManager::_instance) LevelManager::_instance->Active();
        probe = world.Find("Probe")->GetComponent<bench::PhysicsStepProbe>();
        world.Frame(0.02);
        probe->physicsSeconds = 0;
        probe->steps = 0;
    };

    double frameSeconds = 0, physicsSeconds = 0;
    long frames = 0, steps = 0;
    double flips = 0;
    for (auto _ : state) {
        load();
        for (int i = 0; i < kReloadFrames; ++i) {
            if (i % kHoldEvery == 0) Input::QueuePointer(PointerPhase::Down, {540, 960});
            if (i % kHoldEvery == kHoldFrames) Input::QueuePointer(PointerPhase::Up, {540, 960});
            const auto t0 = Clock::now();
            world.Frame(0.02);
            frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        frames += kReloadFrames;
        physicsSeconds += probe->physicsSeconds;
        steps += probe->steps;
        if (GameManager::_instance) flips += GameManager::_instance->Score;
    }
    const double frameUs = frameSeconds / static_cast<double>(frames) * 1e6;
    const double stepUs = steps > 0 ? physicsSeconds / static_cast<double>(steps) * 1e6 : 0;
    const double stepsPerFrame = static_cast<double>(steps) / static_cast<double>(frames);
    const double logicUs = frameUs - stepUs * stepsPerFrame;
    state.counters["frame_us"] = frameUs;
    state.counters["physics_us"] = stepUs;
    state.counters["steps_per_frame"] = stepsPerFrame;
    state.counters["logic_us"] = logicUs;
    state.counters["flips_per_load"] =
        flips / static_cast<double>(frames / kReloadFrames);  // the scene is alive
    state.counters["logic_share"] = stepUs > 0 ? logicUs / (stepUs * stepsPerFrame) : 0;
    state.SetLabel("goal: logic_share at most 0.25");
    Log::SetLevel(LogLevel::Info);
}
BENCHMARK(BM_RagdollFrameAgainstPhysicsStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ss
