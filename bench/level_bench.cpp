// Whole levels of the real game (content/scene0) played headless, as a player's session runs:
//   BM_LevelHeadlessPlay        the level bot plays all twenty-five levels from a fresh store at 60
//                               frames a second, menus, deaths and reloads included; goal:
//                               x_realtime (game seconds per wall second) at least 100.
//   BM_LevelReloadToNextLevel   from the final panel's next-level button to the first frame of the
//                               next level in play; goal: under 50 ms a reload.
//   BM_LevelPeakMemory          the game binary's bot run over every level, as a child process;
//                               goal: peak_rss_mb under 64.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot_runner.h"
#include "child_process.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/ad_service.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFlipLevel = 1;  // level 0 is the tutorial, which drives the figure itself

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The game as its headless session sets it up, with class statics and an in-memory store as a
// fresh process has them.
class Game {
 public:
    Game() {
        Log::SetLevel(LogLevel::Error);
        Fresh();
        Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");
        Screen::SetSize(1080, 1920);
        world.SetContentRoot(SS_SOURCE_DIR "/content");
        world.GetSystem<EventSystem>();
    }
    ~Game() {
        Fresh();
        Log::SetLevel(LogLevel::Info);
    }

    // Loads the game on `level` and starts play: at once when a restart is pending, else through
    // the menu's play button, as a player would.
    void Play(int level) {
        PrefManager::SetLevel(level);
        world.LoadScene(0);
        world.Frame(kFrame);
        if (!GameManager::resGame && GameManager::_instance) GameManager::_instance->PlayButton();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }

    World world;

    static void Fresh() {
        Statics::ResetAll();
        Prefs::Use(nullptr);
        Settings::Clear();
        Input::Reset();
    }
};

void BM_LevelHeadlessPlay(benchmark::State& state) {
    double played = 0, wall = 0, won = 0, levels = 0;
    for (auto _ : state) {
        Game::Fresh();  // as a new process: the bot makes its own world
        Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");
        Log::SetLevel(LogLevel::Error);
        const auto start = Clock::now();
        const std::vector<BotLevelResult> results = BotRunner::Play(SS_SOURCE_DIR "/content", 0, -1);
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        wall += seconds;
        for (const BotLevelResult& r : results) {
            played += r.gameSeconds;
            won += r.won ? 1 : 0;
        }
        levels += static_cast<double>(results.size());
    }
    state.counters["x_realtime"] = wall > 0 ? played / wall : 0;
    state.counters["won_of_levels"] = levels > 0 ? won / levels : 0;  // the levels were really played
    state.SetLabel("goal: x_realtime at least 100");
}
BENCHMARK(BM_LevelHeadlessPlay)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The next level is in play and has had its first frame: the reload happened, the stored level
// moved on, its root is shown and the figure is live.
bool NextLevelInPlay(const World& world, int loadsBefore, int level) {
    const LevelManager* levels = LevelManager::_instance;
    const size_t index = static_cast<size_t>(level);
    return world.SceneLoads() > loadsBefore && levels && levels->m_LevelId == level &&
           index < levels->m_Levels.size() && levels->m_Levels[index]->ActiveInHierarchy() &&
           CharacterManager::LivePlayer();
}

void BM_LevelReloadToNextLevel(benchmark::State& state) {
    Game game;
    double frames = 0;
    for (auto _ : state) {
        // A run that has restarted once: the reload goes straight into play.
        GameManager::resGame = true;
        game.Play(kFlipLevel);
        game.Frames(60);
        // What the level does when won: the flag, the figure stopped, confetti, and the final
        // panel 0.5 s of game time later.
        GameManager::_instance->win = true;
        if (RagdollController* figure = CharacterManager::LivePlayer()) figure->SetEnabled(false);
        LevelManager::_instance->LevelCompleted();
        game.Frames(60);
        // Every third final panel brings an interstitial; the player waits it out.
        for (int i = 0; i < 10 * 60 && AdService::Shown(); ++i) game.world.Frame(kFrame);
        const Object* next = game.world.Find("Canvas/FinalPanel/Card/Next");
        if (!next || !next->ActiveInHierarchy()) {
            state.SkipWithError("the final panel's next-level button is not showing");
            break;
        }
        const int loads = game.world.SceneLoads();
        const Vec2 at = EventSystem::ScreenPointOf(*next);
        const auto start = Clock::now();
        Input::QueuePointer(PointerPhase::Down, at);
        Input::QueuePointer(PointerPhase::Up, at);
        int n = 0;
        for (; n < 10 && !NextLevelInPlay(game.world, loads, kFlipLevel + 1); ++n) game.world.Frame(kFrame);
        state.SetIterationTime(Since(start));
        if (!NextLevelInPlay(game.world, loads, kFlipLevel + 1)) {
            state.SkipWithError("the next level did not start");
            break;
        }
        frames += n;
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());  // click frame + first frame
    state.SetLabel("goal: under 50 ms");
}
BENCHMARK(BM_LevelReloadToNextLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LevelPeakMemory(benchmark::State& state) {
    const std::string binary = bench::Sibling("somersault");
    if (!std::filesystem::exists(binary)) {
        state.SkipWithError(("no game at " + binary).c_str());
        return;
    }
    // Sanitizer builds: the display libraries keep a little memory to the end.
    setenv("LSAN_OPTIONS", "suppressions=" SS_SOURCE_DIR "/tests/lsan.supp", 0);
    double peak = 0;
    // The time shown is the child's whole run, its few milliseconds of set-up included.
    for (auto _ : state) {
        char pattern[] = "/tmp/somersault-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("cannot make a data directory");
            break;
        }
        const std::string dataDir = pattern;
        const bench::ChildRun run = bench::RunForPeakMemory({binary, "--bot", "--data-dir", dataDir});
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        if (run.status != 0) {
            state.SkipWithError(("the game exited with status " + std::to_string(run.status)).c_str());
            break;
        }
        peak = std::max(peak, run.peakRssMb);
    }
    state.counters["peak_rss_mb"] = peak;
    state.SetLabel("goal: peak_rss_mb under 64");
}
BENCHMARK(BM_LevelPeakMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ss
