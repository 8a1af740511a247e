// A recording made in play and raced in a boss level, end to end over loopback HTTP with the real
// recording server program: a load straight into play is sampled and key B uploads it; the
// server stores it; the game's own executable then plays the first boss level headless against
// that server, announces "Matched :" and the uploader's name, replays the samples one every
// 0.1 s after the 3 s announcement, and the countdown ends the race for whoever leads on points.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/PrefManager.h"
#include "game/opponents/RecordAI.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/event_system.h"
#include "support/run_game.h"
#include "support/server_process.h"
#include "support/test_world.h"

namespace ss {
namespace {

constexpr int kFirstBossLevel = 4;
constexpr float kFirstBossTime = 30;

class BossRace : public ::testing::Test {
 protected:
    BossRace() : dir_(std::filesystem::temp_directory_path() / ("ss_boss_race_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "game");
        server_ = std::make_unique<test::ServerProcess>(SS_RECORDING_SERVER, (dir_ / "server").string());
        EXPECT_TRUE(server_->Start());
        config_ = (dir_ / "config.json").string();
        std::ofstream(config_) << nlohmann::json{{"recording", {{"url", server_->Url("/")}}}}.dump();
        Settings::Clear();
        Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");
        Settings::LoadFile(config_);
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
    }
    ~BossRace() override {
        Log::SetLevel(LogLevel::Info);
        Settings::Clear();
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    nlohmann::json Results() {
        httplib::Client c("127.0.0.1", server_->port);
        auto r = c.Get("/results.json");
        return r && r->status == 200 ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
    }

    std::filesystem::path dir_;
    std::unique_ptr<test::ServerProcess> server_;
    std::string config_;
};

TEST_F(BossRace, ARecordingUploadedWithKeyBIsRacedOnABossLevel) {
    size_t samples = 0;
    {
        // A load that goes straight into play, as Restart after a fall makes it, is sampled.
        test::TestWorld t;
        t.world.GetSystem<EventSystem>();
        PrefManager::SetPlayerName("Tester");
        PrefManager::SetLevel(1);
        GameManager::resGame = true;
        t.world.LoadScene(0);
        t.RunFrames(1);
        ASSERT_NE(nullptr, CharacterManager::LivePlayer());
        t.RunFor(7.0);
        samples = RecordAI::_instance->posRot.size();
        ASSERT_GE(samples, 15u);
        Input::QueueKey("B", true);
        t.RunFrames(1);
        Input::QueueKey("B", false);
        t.RunFrames(1);
    }
    const nlohmann::json stored = Results();
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(1u, stored.size()) << "the server kept the upload";
    EXPECT_EQ("Tester", stored[0]["PLayerName"]);
    EXPECT_EQ("1", stored[0]["level"]);
    const std::string motion = stored[0]["posRot"];
    EXPECT_EQ(samples * 8, static_cast<size_t>(std::count(motion.begin(), motion.end(), 'x')));

    // The game itself, headless, on the first boss level against the same server.
    {
        PrefStore store;
        ASSERT_TRUE(store.Open((dir_ / "game" / Prefs::kFileName).string()));
        store.SetInt("level", kFirstBossLevel);
        store.SetString("PlayerName", "Racer");
    }
    const std::string script = (dir_ / "play.txt").string();
    std::ofstream(script) << "0.5 click Canvas/MainPanel/Play\n";
    const double raceStart = 0.5 + 0.1 + 3.0;  // Play, the level's set-up 0.1 s later, the announcement
    const int half = static_cast<int>(samples / 2);
    struct Stop {
        double seconds;
        int nextSample;  // samples replayed by then
        bool over;
    };
    for (const Stop& s : {Stop{raceStart + 0.1 * half + 0.05, half + 1, false},
                          Stop{raceStart + kFirstBossTime + 1.0, static_cast<int>(samples), true}}) {
        SCOPED_TRACE(s.seconds);
        const std::string report = (dir_ / "report.json").string();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", s.seconds);
        const test::GameRun run =
            test::RunGame("--headless --data-dir " + (dir_ / "game").string() + " --config " + config_ +
                              " --input " + script + " --seconds " + seconds + " --report " + report,
                          test::Stderr::Drop);
        ASSERT_EQ(0, run.status) << run.out;
        std::ifstream in(report);
        const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(r.is_object());
        const nlohmann::json& ui = r["ui"];
        EXPECT_EQ("Matched :Tester", ui["Canvas/GamePanel/Objectives/Boss/Matched/EnemyName"]["text"]);
        EXPECT_EQ(false, ui["Canvas/GamePanel/Objectives/Boss/Matched"]["active"]) << "the race is on";
        const nlohmann::json& opponent = r["game"]["opponent"];
        EXPECT_EQ(samples, opponent["samples"]);
        EXPECT_EQ(true, opponent["fillValue"]);
        EXPECT_NEAR(s.nextSample, opponent["nextSample"].get<int>(), 1) << "one sample every 0.1 s";
        const nlohmann::json& level = r["game"]["level"];
        ASSERT_TRUE(level.is_object());
        EXPECT_EQ(s.over, level["bossTime"].get<float>() == 0) << "the countdown ends the race";
        const bool leads = level["bossCountRt"].get<int>() > level["bossCountEnemy"].get<int>();
        EXPECT_EQ(s.over && leads, r["game"]["flow"]["win"]) << "won by leading on points at the end";
        EXPECT_EQ(s.over && !leads, ui["Canvas/LostPanel"]["active"]);
    }
}

}  // namespace
}  // namespace ss
