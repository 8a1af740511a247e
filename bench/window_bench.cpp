// The windowed game's frame as the player waits for it, on this machine's GL (Mesa's software
// renderer under Xvfb, the renderer of every machine without a GPU), against the floor of the
// same window: a frame that only clears and presents. Both run in turn in the same window, so
// they share the machine's state and the ratio holds while the machine's speed drifts.
//   BM_WindowFrame/menu   the menu of a first start
//   BM_WindowFrame/play   the first flip level in play, the figure bouncing and spinning
// Counters: frame_ms (the game's frame: behaviours, physics, drawing, present), clear_ms (the
// floor), x_clear (the ratio; goal: at most 2.5), and the CPU time of every thread of the
// process per frame (frame_cpu_ms, clear_cpu_ms; the driver rasterises on threads of its own).
// Frames are unpaced; the frame time is the game's simulated 1/60 s, so every run plays the
// same frames.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_system.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFlipLevel = 1;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU seconds of every thread of this process (the GL driver's rasterising threads included).
double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Fresh() {
    Statics::ResetAll();
    Prefs::Use(nullptr);
    Settings::Clear();
    Input::Reset();
}

// The game as the windowed program sets it up: its window (vsync off: the frame's own cost is
// measured), the World with its renderer, the settings and a fresh in-memory store.
struct WindowedGame {
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;

    WindowedGame() {
        Log::SetLevel(LogLevel::Error);
        Fresh();
        Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");
        WindowOptions options;
        options.vsync = false;
        window = Window::Create(options);
        if (!window) return;
        world = std::make_unique<World>();
        world->SetContentRoot(SS_SOURCE_DIR "/content");
        world->GetSystem<EventSystem>();
        Screen::SetSize(window->Width(), window->Height());
        RenderSystem& render = world->GetSystem<RenderSystem>();
        if (!render.Init()) {
            world.reset();
            return;
        }
        render.SetViewport(window->Width(), window->Height());
    }
    ~WindowedGame() {
        world.reset();  // GL objects before the context
        window.reset();
        Fresh();
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Info);
    }
    bool Ready() const { return world != nullptr; }

    void Frame() {
        window->PollEvents();
        world->Frame(kFrame);
        window->Present();
    }
    void ClearFrame() {
        glViewport(0, 0, window->Width(), window->Height());
        glClearColor(0.3f, 0.5f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window->Present();
    }
};

// Holds the touch surface (screen pixels, below the middle) for 40 frames of every 150, so the
// figure spins as it rises.
void PlayInput(int frame) {
    const Vec2 at{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.68f};
    if (frame % 150 == 0) Input::QueuePointer(PointerPhase::Down, at);
    if (frame % 150 == 40) Input::QueuePointer(PointerPhase::Up, at);
}

void BM_WindowFrame(benchmark::State& state, bool play) {
    WindowedGame game;
    if (!game.Ready()) return state.SkipWithError("no GL window (run under a display, e.g. xvfb-run)");
    PrefManager::SetLevel(play ? kFlipLevel : 0);
    game.world->LoadScene(0);
    game.Frame();
    if (play) {
        if (!GameManager::_instance) return state.SkipWithError("no GameManager in the scene");
        GameManager::_instance->PlayButton();
    }
    // The hints and the first bounces go by; the driver compiles its shaders.
    int n = 0;
    for (; n < 120; ++n) {
        if (play) PlayInput(n);
        game.Frame();
        game.ClearFrame();
    }
    std::vector<double> frames, clears;
    double frameCpu = 0, clearCpu = 0;
    for (auto _ : state) {
        if (play) PlayInput(n++);
        auto start = Clock::now();
        double cpu = ProcessCpu();
        game.Frame();
        const double frame = Since(start);
        frameCpu += ProcessCpu() - cpu;
        start = Clock::now();
        cpu = ProcessCpu();
        game.ClearFrame();
        clears.push_back(Since(start));
        clearCpu += ProcessCpu() - cpu;
        frames.push_back(frame);
        state.SetIterationTime(frame);
    }
    // Medians: a busy machine stalls a frame now and then.
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double frameMs = median(frames) * 1e3, clearMs = median(clears) * 1e3;
    state.counters["frame_ms"] = frameMs;
    state.counters["clear_ms"] = clearMs;
    state.counters["x_clear"] = clearMs > 0 ? frameMs / clearMs : 0;
    const double count = static_cast<double>(frames.size());
    state.counters["frame_cpu_ms"] = frameCpu / count * 1e3;
    state.counters["clear_cpu_ms"] = clearCpu / count * 1e3;
    const RenderSystem& render = game.world->GetSystem<RenderSystem>();
    state.counters["draw_calls"] = render.DrawCalls();
    state.SetLabel("goal: x_clear at most 2.5");
}
BENCHMARK_CAPTURE(BM_WindowFrame, menu, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_WindowFrame, play, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace ss
