// The recorded opponents' data work against one physics step of a bouncing figure, in one run:
// building the upload text of a five-minute recording (3000 sample texts joined, as key B does)
// and reading a results.json of 200 recordings of 30 s each and choosing one (the boss level's
// selection step: the array mapped onto records, the motion text split into samples). Both run
// once in a while, so they are shown as so many physics steps' worth of time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "game/opponents/RecordAI.h"
#include "game/opponents/RemoteAI.h"
#include "physics_step_probe.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "protocol/motion_text.h"

namespace ss {
namespace {

using Clock = std::chrono::steady_clock;

// A motion text of n samples of a figure bouncing in place.
std::string Motion(int samples) {
    std::string text;
    for (int i = 0; i < samples; ++i) {
        const float t = static_cast<float>(i) * 0.1f;
        protocol::AppendSample(text, protocol::FormatSample(protocol::MotionSample{
                                         0, 2.0f + 1.5f * std::sin(t), 0.3f * std::cos(t * 0.7f), 0.0123f * t,
                                         0.7071068f, -0.0123f * t, 0.7071068f, i % 12}));
    }
    return text;
}

constexpr int kFiveMinutes = 3000;  // samples at ten a second
constexpr int kServedRecordings = 200;
constexpr int kThirtySeconds = 300;

void BM_OpponentDataAgainstPhysicsStep(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    Settings::Merge({{"recording", {{"url", "http://127.0.0.1:9/"}}}});
    World world;
    world.SetContentRoot(SS_SOURCE_DIR "/content");
    // The game's own figure and trampoline, from the content folder.
    world.LoadSceneJson(R"({"objects": [{"name": "Field", "children": [{"name": "UprightReference",
          "rotation": [0, 90, 270]}, {"name": "LastTrambolin", "position": [0, -0.5, 0]}]},
        {"prefab": "Figure", "position": [0, 3, 0]}, {"prefab": "Trampoline"},
        {"name": "Probe", "components": [{"type": "PhysicsStepProbe"}]},
        {"name": "Recorder", "components": [{"type": "RecordAI"}]},
        {"name": "Playback", "components": [{"type": "RemoteAI"}]}]})");
    auto* probe = world.Find("Probe")->GetComponent<bench::PhysicsStepProbe>();
    RecordAI* recorder = RecordAI::_instance;
    RemoteAI* playback = RemoteAI::_instance;
    // Nothing answers: the upload routine stops at its request, as it would with the server away.
    world.GetSystem<HttpClient>().SetWaitForTransfers(false);

    std::vector<std::string> samples;
    const std::string motion = Motion(kFiveMinutes);
    for (std::string_view s : protocol::Split(motion, protocol::kValueSeparator)) samples.emplace_back(s);
    std::vector<std::string> sampleTexts;
    for (size_t i = 0; i + protocol::kValuesPerSample <= samples.size(); i += protocol::kValuesPerSample) {
        std::string one;
        for (size_t k = 0; k < protocol::kValuesPerSample; ++k) one += (k ? "x" : "") + samples[i + k];
        sampleTexts.push_back(one);
    }
    nlohmann::json served = nlohmann::json::array();
    for (int i = 0; i < kServedRecordings; ++i)
        served.push_back({{"posRot", Motion(kThirtySeconds)},
                          {"PLayerName", "Player" + std::to_string(i)},
                          {"level", std::to_string(i % 25)},
                          {"Country", "English"}});
    const std::string results = served.dump();

    double uploadSeconds = 0, readSeconds = 0;
    long rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) world.Frame(0.02);  // the figure bounces

        recorder->posRot = sampleTexts;
        auto t0 = Clock::now();
        recorder->UploadVariables();
        uploadSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(recorder->UploadText().size());

        t0 = Clock::now();
        const bool chosen = playback->processJSOnData(results);
        readSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(chosen);
        playback->CancelInvoke("Filler");
        ++rounds;
    }
    const double stepUs =
        probe->steps > 0 ? probe->physicsSeconds / static_cast<double>(probe->steps) * 1e6 : 0;
    const double uploadUs = uploadSeconds / static_cast<double>(rounds) * 1e6;
    const double readUs = readSeconds / static_cast<double>(rounds) * 1e6;
    state.counters["physics_step_us"] = stepUs;
    state.counters["upload_text_us"] = uploadUs;
    state.counters["results_read_us"] = readUs;
    state.counters["upload_in_steps"] = stepUs > 0 ? uploadUs / stepUs : 0;
    state.counters["read_in_steps"] = stepUs > 0 ? readUs / stepUs : 0;
    state.counters["results_MB"] = static_cast<double>(results.size()) / 1e6;
    state.SetLabel("upload text of 3000 samples; results.json of 200 x 300 samples");
    Settings::Clear();
    Log::SetLevel(LogLevel::Info);
}
BENCHMARK(BM_OpponentDataAgainstPhysicsStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ss
