// The engine core's costs: a frame of an empty scene and of 1,000 behaviours, and loading a
// 1,000-object scene from scene data.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace ss {
namespace {

// Gives each object a little arithmetic in both the frame and the physics hook, so the figures
// mostly show what the engine spends on calling them.
class BenchSpinner : public Behaviour {
 public:
    float speed = 90;
    float angle = 0;
    void OnFrame() override { angle += speed * Time::DeltaTime(); }
    void OnPhysicsStep() override { angle *= 0.999f; }
};
// SceneOf writes this type name and field name into its scene data, so they must change together.
SS_REGISTER(BenchSpinner, Behaviour) { c.Field("speed", &BenchSpinner::speed); }

// Object i sits at x = i / 10 with speed i: number 3 is O3 at 0.3 with speed 3.
std::string SceneOf(int objects) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < objects; ++i)
        list.push_back({{"name", "O" + std::to_string(i)},
                        {"position", {i * 0.1, 0, 0}},
                        {"components", {{{"type", "BenchSpinner"}, {"speed", i}}}}});
    return nlohmann::json{{"objects", list}}.dump();
}

void BM_FrameEmptyScene(benchmark::State& state) {
    World world;
    for (auto _ : state) world.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameEmptyScene);

void BM_Frame1000Behaviours(benchmark::State& state) {
    World world;
    // Loaded before the timed loop, so only the frames are counted.
    world.LoadSceneJson(SceneOf(1000));
    for (auto _ : state) world.Frame(1.0 / 60);
}
BENCHMARK(BM_Frame1000Behaviours);

void BM_Load1000ObjectScene(benchmark::State& state) {
    World world;
    // The text is built outside the timed loop, but reading it is part of each load. One world
    // takes all the loads, so from the second on an earlier scene has already been loaded into it.
    std::string scene = SceneOf(1000);
    for (auto _ : state) world.LoadSceneJson(scene);
    state.SetLabel("goal: under 20 ms");
}
BENCHMARK(BM_Load1000ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ss
