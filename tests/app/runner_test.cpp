// The game executable run headless as a user would: flags, script, report, exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/run_game.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using Result = test::GameRun;

class Runner : public ::testing::Test {
 protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ss_runner_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // The demo board of tests/fixtures/demo: a tap counter that saves its count.
    std::string Common() {
        return "--headless --content " SS_SOURCE_DIR "/tests/fixtures/demo --data-dir " +
               (dir / "data").string();
    }
    fs::path dir;
};

TEST_F(Runner, ScriptedClicksReachTheReportAndTheStore) {
    std::string script = Write("in.txt", "0.5 click Canvas/TapButton\n1.0 click Canvas/TapButton\n");
    Result r = RunGame(Common() + " --seconds 2 --frame-rate 50 --input " + script + " --report -");
    ASSERT_EQ(r.status, 0) << r.out;
    auto json = nlohmann::json::parse(r.out.substr(r.out.find('{')));
    EXPECT_EQ(json["frames"], 100);
    EXPECT_NEAR(json["real_seconds"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(json["scene_loads"], 1);
    EXPECT_EQ(json["prefs"]["DemoTaps"], 2);
    EXPECT_EQ(json["ui"]["Canvas/TapButton/Label"]["text"], "TAPS 2");
    EXPECT_TRUE(json["ui"]["Canvas/TapButton"]["active"].get<bool>());

    // The store is on disk: a second run starts from the saved count.
    Result again =
        RunGame(Common() + " --seconds 0.1 --input " + script + " --report " + (dir / "r.json").string());
    ASSERT_EQ(again.status, 0) << again.out;
    auto saved = nlohmann::json::parse(std::ifstream(dir / "r.json"));
    EXPECT_EQ(saved["prefs"]["DemoTaps"], 2) << "no click is due within 0.1 s";
}

TEST_F(Runner, BadInputExitsWithStatusTwoAndOneLine) {
    std::string bad = Write("bad.txt", "0.5 click X\nzz down 1 2\n");
    struct Case {
        std::string args, mentions;
    };
    for (const Case& c :
         {Case{"--bogus", "unknown option --bogus"}, Case{"--frame-rate zero", "--frame-rate"},
          Case{"--input /nonexistent/in.txt", "cannot read the input script"},
          Case{"--input " + bad, "bad.txt:2: expected a time"},
          Case{"--config /nonexistent.json", "cannot use the settings file"},
          Case{"--bot --levels 3-1", "--levels: expected A-B or N"},
          Case{"--log-level loud", "--log-level: expected error, warn, info or debug"}}) {
        Result r = RunGame(Common() + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
    }
}

TEST_F(Runner, BadSceneStopsWithItsMessage) {
    fs::create_directories(dir / "content/scene0");
    Write("content/scene0/scene.json", R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})");
    Result r = RunGame("--headless --seconds 1 --content " + (dir / "content").string() + " --data-dir " +
                       (dir / "data").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("scene0/scene.json: A: components[0]: unknown class 'NoSuchThing'"),
              std::string::npos)
        << r.out;
}

TEST_F(Runner, TheBotPrintsOnlyItsTableUnlessMoreIsAskedFor) {
    const std::string bot = "--bot --levels 1 --content " SS_SOURCE_DIR "/content";
    Result quiet = RunGame(bot);
    ASSERT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_EQ(0u, quiet.out.find("| level |")) << quiet.out;
    EXPECT_EQ(std::string::npos, quiet.out.find("[info]")) << quiet.out;

    Result told = RunGame(bot + " --log-level info");
    ASSERT_EQ(told.status, 0) << told.out;
    EXPECT_NE(std::string::npos, told.out.find("[info] AdsManager_A is ready.")) << told.out;
    EXPECT_NE(std::string::npos, told.out.find("| 1 | flip 3 | yes |")) << told.out;
}

}  // namespace
}  // namespace ss
