// Long play in one process (scripts/soak): many scene reloads straight into play on every level,
// then rounds of the level bot over every level, with the resident memory, the open file
// descriptors and the frame time sampled as it goes. A leak shows as growth per 1,000 reloads;
// a slowly filling structure as a frame time that creeps up.
//   somersault_soak [RELOADS] [BOT_ROUNDS]     (default 2000 and 3)
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/bot_runner.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/sdk_services.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

using Clock = std::chrono::steady_clock;
// The step handed to the world, whatever a frame really took, so the simulated time does not
// depend on the machine's speed.
constexpr double kFrame = 1.0 / 60.0;
// Half a second of game time in play at 1/60 s a frame.
constexpr int kFramesPerReload = 30;
constexpr int kSampleEvery = 100;

// Reads the status file word by word until the "VmRSS:" label; the number after it is in kB. Gives
// -1 where the file or the label is missing.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return -1;
}

int OpenFds() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
        n -= 3;  // ".", ".." and the one opendir holds
    }
    return n;
}

// Takes its own copy because it sorts, which leaves the caller's frames in order. The rank is cut
// down, not interpolated: 3,000 frames at 0.99 give 0.99 * 2999 = 2969.01, so element 2969.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// One table row. Memory and descriptors are read at that moment; the two frame times cover only
// the frames since the previous row.
struct Sample {
    long reloads;
    long rssKb;
    int fds;
    double frameMedianMs, frameP99Ms;
};

// Least-squares slope of memory over reloads, after the first fifth (caches filling up).
double GrowthKbPer1000(const std::vector<Sample>& s) {
    // 20 samples start at index 4; fewer than five samples are all used.
    const size_t from = s.size() / 5;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const double x = static_cast<double>(s[i].reloads), y = static_cast<double>(s[i].rssKb);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // Zero with a single sample, where no slope exists. For (100, 1000 KB) and (200, 1010 KB): d =
    // 2 * 50000 - 300 * 300 = 10000, the numerator is 1000, so 0.1 KB per reload or 100 per 1,000.
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d * 1000 : 0;
}

void Fresh() {
    Statics::ResetAll();
    Input::Reset();
    SdkServices::ResetAll();
}

int Run(long reloads, int rounds) {
    Log::SetLevel(LogLevel::Error);
    Settings::Clear();
    Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");
    // A writable array, since mkdtemp puts the folder's real name over the X's.
    char dir[] = "/tmp/ss_soak_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    PrefStore store;  // on a file, as the game plays: its descriptors count too
    store.Open(std::string(dir) + "/prefs.sqlite");
    Prefs::Use(&store);
    Fresh();
    Screen::SetSize(1080, 1920);

    std::vector<Sample> samples;
    std::vector<double> frameMs;
    std::printf(
        "| reloads | resident MB | open fds | frame median ms | frame p99 ms |\n|---|---|---|---|---|\n");
    {
        // Scoped so that this world is gone before the bot rounds begin.
        World world;
        world.SetContentRoot(SS_SOURCE_DIR "/content");
        world.GetSystem<EventSystem>();
        world.LoadScene(0);
        world.Frame(kFrame);
        // Counted only after a scene has loaded and run a frame. Without a level manager the count
        // is 1, and every reload plays level 0.
        const int levels =
            LevelManager::_instance ? static_cast<int>(LevelManager::_instance->m_Levels.size()) : 1;
        for (long i = 1; i <= reloads; ++i) {
            // Straight into play on the next level, as Next on the final panel does.
            PrefManager::SetLevel(static_cast<int>(i % levels));
            world.LoadScene(0);
            // The first frame after a load stays out of the timings, which cover play only.
            world.Frame(kFrame);
            if (GameManager::_instance) GameManager::_instance->PlayButton();
            for (int f = 0; f < kFramesPerReload; ++f) {
                const auto start = Clock::now();
                world.Frame(kFrame);
                frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            // The last reload is sampled even off the hundred: 250 reloads give rows at 100, 200
            // and 250. So there is at least one sample for the summary below.
            if (i % kSampleEvery == 0 || i == reloads) {
                samples.push_back(
                    {i, ResidentKb(), OpenFds(), Percentile(frameMs, 0.5), Percentile(frameMs, 0.99)});
                const Sample& s = samples.back();
                std::printf("| %ld | %.1f | %d | %.3f | %.3f |\n", s.reloads,
                            static_cast<double>(s.rssKb) / 1024, s.fds, s.frameMedianMs, s.frameP99Ms);
                std::fflush(stdout);
                // Each row gets its own window, so a late slowdown is not averaged away by early
                // frames.
                frameMs.clear();
            }
        }
    }
    const Sample last = samples.back();
    std::printf("\n| bot round | levels won | resident MB | open fds |\n|---|---|---|---|\n");
    long firstRoundKb = 0;
    for (int r = 1; r <= rounds; ++r) {
        Fresh();
        const std::vector<BotLevelResult> results = BotRunner::Play(SS_SOURCE_DIR "/content", 0, -1);
        const long won = std::count_if(results.begin(), results.end(), [](auto& x) { return x.won; });
        const long kb = ResidentKb();
        if (r == 1) firstRoundKb = kb;
        std::printf("| %d | %ld of %zu | %.1f | %d |\n", r, won, results.size(),
                    static_cast<double>(kb) / 1024, OpenFds());
        std::fflush(stdout);
    }
    // The same starting sample as the slope uses; with the default 2,000 reloads it is the one at
    // 500.
    const Sample& first = samples[samples.size() / 5];
    std::printf(
        "\nreloads: resident memory %.1f MB after %ld reloads, %.1f MB after %ld: %+.0f KB per 1,000 "
        "reloads; "
        "open fds %d -> %d; frame median %.3f -> %.3f ms\n",
        static_cast<double>(first.rssKb) / 1024, first.reloads, static_cast<double>(last.rssKb) / 1024,
        last.reloads, GrowthKbPer1000(samples), first.fds, last.fds, first.frameMedianMs, last.frameMedianMs);
    // A single round has nothing to be compared with.
    if (rounds > 1)
        std::printf("bot rounds: resident memory %.1f MB after the first, %.1f MB after round %d\n",
                    static_cast<double>(firstRoundKb) / 1024, static_cast<double>(ResidentKb()) / 1024,
                    rounds);
    // Order matters: the preferences let go of the store, the store leaves its file, and only then
    // is the folder deleted. The error code keeps a failed delete from throwing.
    Prefs::Use(nullptr);
    store.OpenInMemory();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}

}  // namespace
}  // namespace ss

int main(int argc, char** argv) {
    const long reloads = argc > 1 ? std::atol(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    // Text that is not a number reads as 0, which is refused for the reloads but means no bot
    // rounds for the second argument. At least one reload is required because Run reads the last
    // sample unchecked.
    if (reloads < 1 || rounds < 0) {
        std::fprintf(stderr, "usage: somersault_soak [RELOADS] [BOT_ROUNDS]\n");
        return 2;
    }
    return ss::Run(reloads, rounds);
}
