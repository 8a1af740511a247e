// The game killed with SIGKILL at random moments while it saves progress (the level bot winning
// levels: coins for every flip, the payout with the next level): every time, the store opens
// sound and holds exactly the values of one save of an unbroken run, never a mix of two and
// never less. The unbroken run's debug log lists what each save committed.
// SS_KILLS=N sets the kills of each shard (scripts/kill-test runs thousands).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/community/CommunityIdentity.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "support/run_game.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using State = std::map<std::pair<std::string, int>, json>;  // (key, kind) -> value

const char* kBotArgs = "--bot --levels 1-2 --seed 3";

std::vector<std::string> BotArgv(const fs::path& data) {
    return {SS_BINARY, "--bot", "--levels", "1-2", "--seed", "3", "--data-dir", data.string()};
}

// The community identity is drawn from the system's entropy, new for every install: any value
// of it stands for any other.
void Normalise(State& state) {
    for (const char* key : {CommunityIdentity::kUsernameKey, CommunityIdentity::kSecretKey}) {
        auto it = state.find({key, static_cast<int>(PrefStore::Kind::Text)});
        if (it != state.end() && !it->second.get<std::string>().empty()) it->second = "(this install's)";
    }
}

// Every state the store passes through in an unbroken run, the empty one first.
std::vector<State> SavedStates(const fs::path& data, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    test::GameRun run =
        test::RunGame(std::string(kBotArgs) + " --log-level debug --data-dir " + data.string());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<State> states(1);
    const std::string mark = "prefs: saved ";
    for (size_t at = run.out.find(mark); at != std::string::npos; at = run.out.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        json saved = json::parse(run.out.substr(from, run.out.find('\n', from) - from));
        State next = states.back();
        for (const json& e : saved) next[{e[0].get<std::string>(), e[1].get<int>()}] = e[2];
        Normalise(next);
        if (next != states.back()) states.push_back(std::move(next));  // a save of equal values
    }
    return states;
}

State ReadStore(const fs::path& file, std::vector<std::string>& warnings) {
    Log::SetSink([&](LogLevel level, const std::string& line) {
        if (level >= LogLevel::Warn) warnings.push_back(line);
    });
    State state;
    {
        PrefStore store;
        store.Open(file.string());
        for (const PrefStore::Entry& e : store.All())
            state[{e.key, static_cast<int>(e.kind)}] =
                e.kind == PrefStore::Kind::Int ? json(e.intValue) : json(e.text);
    }
    Log::SetSink(nullptr);
    Normalise(state);
    return state;
}

pid_t Spawn(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (!std::getenv("LSAN_OPTIONS"))
        setenv("LSAN_OPTIONS", "suppressions=" SS_SOURCE_DIR "/tests/lsan.supp", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

class ProgressKill : public ::testing::TestWithParam<int> {};

TEST_P(ProgressKill, EveryKillLeavesTheValuesOfOneSave) {
    const fs::path dir = fs::temp_directory_path() / ("ss_kill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    double seconds = 0;
    const std::vector<State> states = SavedStates(dir / "reference", seconds);
    ASSERT_GT(states.size(), 10u) << "the run saved too little to be worth killing";

    const char* env = std::getenv("SS_KILLS");
    const int kills = env ? std::atoi(env) : 25;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> when(0.02, seconds);
    int killed = 0, before = 0, midway = 0, finished = 0;
    for (int i = 0; i < kills; ++i) {
        const fs::path data = dir / ("kill" + std::to_string(i));
        const pid_t pid = Spawn(BotArgv(data));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killed;

        std::vector<std::string> warnings;
        const fs::path file = data / "prefs.sqlite";
        const State found = fs::exists(file) ? ReadStore(file, warnings) : State{};
        EXPECT_TRUE(warnings.empty()) << "kill " << i << ": " << warnings[0];
        size_t match = states.size();
        for (size_t s = 0; s < states.size() && match == states.size(); ++s)
            if (states[s] == found) match = s;
        ASSERT_NE(match, states.size())
            << "kill " << i << " left a state no save made: " << json(found).dump();
        if (match == 0) ++before;
        if (match > 0 && match + 1 < states.size()) ++midway;
        if (match + 1 == states.size()) ++finished;
        fs::remove_all(data);
    }
    fs::remove_all(dir);
    // The figures for docs/reliability.md.
    std::printf(
        "%d runs, %d killed; the store held the state before the first save %d times, one between %d "
        "times, the last %d times (%zu states in the run)\n",
        kills, killed, before, midway, finished, states.size() - 1);
    EXPECT_GT(midway, 0) << "no kill landed while the run was saving";
}

// Two suites, so ctest runs the halves side by side.
INSTANTIATE_TEST_SUITE_P(First, ProgressKill, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Second, ProgressKill, ::testing::Values(1));

}  // namespace
}  // namespace ss
