// The game executable in a real window (under Xvfb in CI), as a player would start it: what the
// window shows, scripted input in real time, and the screenshot flags.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/desktop/screenshot.h"
#include "platform/math/color.h"
#include "support/run_game.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using Result = test::GameRun;

float Distance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int Count(const Screenshot& shot, int x0, int y0, int x1, int y1, Color colour, float tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Distance(shot.Pixel(x, y), colour) <= tolerance;
    return n;
}

class WindowedGame : public ::testing::Test {
 protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ss_windowed_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Common() const { return "--mute --data-dir " + (dir_ / "data").string(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(WindowedGame, ScreenshotShowsTheSceneItIsGiven) {
    const Result r =
        RunGame(Common() +
                " --window 540x960 --content " SS_SOURCE_DIR "/tests/fixtures/render/showcase --screenshot " +
                Path("out.png") + " --at 0.5");
    ASSERT_EQ(r.status, 0) << r.out;
    const Screenshot shot = Screenshot::LoadPng(Path("out.png"));
    ASSERT_EQ(shot.Width(), 540);
    ASSERT_EQ(shot.Height(), 960);
    // Sky above the banner, the ground below the horizon, the crate in the middle and the
    // title's yellow letters in the banner across the top.
    EXPECT_LT(Distance(shot.Pixel(270, 2), Color{0.1f, 0.3f, 0.9f}), 0.05f);
    const Color ground = shot.Pixel(270, 950);
    EXPECT_GT(ground.g, ground.r + 0.1f);
    EXPECT_GT(ground.g, ground.b + 0.1f);
    EXPECT_GT(Count(shot, 135, 300, 405, 800, Color{0.9f, 0.2f, 0.2f}, 0.45f), 2000);
    EXPECT_GT(Count(shot, 25, 50, 515, 170, Color{1.0f, 0.925f, 0.153f}, 0.1f), 500);
    EXPECT_EQ(Count(shot, 0, 200, 540, 960, Color{1.0f, 0.925f, 0.153f}, 0.1f), 0);
}

TEST_F(WindowedGame, TheDemoBoardTakesScriptedTapsInRealTime) {
    std::ofstream(Path("taps.txt")) << "0.2 click Canvas/TapButton\n0.3 click Canvas/TapButton\n";
    const Result r =
        RunGame(Common() + " --window 270x480 --content " SS_SOURCE_DIR "/tests/fixtures/demo --input " +
                Path("taps.txt") + " --report " + Path("report.json") + " --screenshot " + Path("board.png") +
                " --at 0.6");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto report = nlohmann::json::parse(std::ifstream(Path("report.json")));
    EXPECT_EQ(report["ui"]["Canvas/TapButton/Label"]["text"], "TAPS 2");
    EXPECT_GE(report["real_seconds"].get<double>(), 0.6);
    const Screenshot shot = Screenshot::LoadPng(Path("board.png"));
    ASSERT_EQ(shot.Width(), 270);
    // The title's yellow and the button's red are on screen.
    EXPECT_GT(Count(shot, 0, 0, 270, 240, Color{1.0f, 0.925f, 0.153f}, 0.1f), 100);
    EXPECT_GT(Count(shot, 0, 200, 270, 300, Color{1.0f, 0.0f, 0.302f}, 0.1f), 2000);
}

TEST_F(WindowedGame, F3ShowsTheFrameTimeOverlay) {
    // The key is due in the very frame the screenshot is taken: that frame already shows it.
    std::ofstream(Path("f3.txt")) << "0.4 key F3\n";
    int seen[2] = {};
    for (int withKey : {0, 1}) {
        const std::string png = Path("overlay" + std::to_string(withKey) + ".png");
        const Result r = RunGame(
            Common() +
            " --window 270x480 --content " SS_SOURCE_DIR "/tests/fixtures/render/sky_fog --screenshot " +
            png + " --at 0.4" + (withKey ? " --input " + Path("f3.txt") : std::string()));
        ASSERT_EQ(r.status, 0) << r.out;
        // The overlay's pale green letters over its dark panel, top left, where the sky is blue.
        const Screenshot shot = Screenshot::LoadPng(png);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 135; ++x) seen[withKey] += shot.Pixel(x, y).g > 0.45f;
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 30);
}

TEST_F(WindowedGame, SecondsEndAWindowedRun) {
    for (const double seconds : {0.0, 0.3}) {
        const Result r = RunGame(
            Common() + " --window 270x480 --content " SS_SOURCE_DIR "/tests/fixtures/demo --seconds " +
            std::to_string(seconds) + " --report " + Path("report.json"));
        ASSERT_EQ(r.status, 0) << r.out;
        const auto report = nlohmann::json::parse(std::ifstream(Path("report.json")));
        if (seconds == 0.0)
            EXPECT_EQ(report["frames"], 1);
        else
            EXPECT_GT(report["frames"].get<int>(), 1);
        EXPECT_GE(report["real_seconds"].get<double>(), seconds);
    }
}

TEST_F(WindowedGame, AScreenshotNeedsAWindow) {
    const Result r = RunGame(Common() + " --headless --screenshot " + Path("x.png"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--screenshot needs a window"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Path("x.png")));
}

}  // namespace
}  // namespace ss
