// The level bot on the game's own content: every level of every stage can be won from a fresh
// store within the bot's limit of game time, through the same taps, holds and drags a player
// gives; and `somersault --bot` prints its table.
#include "app/level_bot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/bot_runner.h"
#include "game/flow/PrefManager.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/prefs/prefs.h"
#include "support/loopback_server.h"
#include "support/run_game.h"

namespace ss {
namespace {

constexpr int kLevelsPerStage = 5;
constexpr int kStages = 5;

class LevelBotStage : public ::testing::TestWithParam<int> {
 protected:
    LevelBotStage() {
        Statics::ResetAll();
        Prefs::Use(nullptr);  // a fresh in-memory store
        Settings::Clear();
        Settings::LoadFile(SS_SOURCE_DIR "/content/settings.json");  // as the game starts
        // No recording server: boss levels race the recordings bundled with the game, whatever
        // runs on this machine.
        Settings::Merge(
            {{"recording",
              {{"url", "http://127.0.0.1:" + std::to_string(test::LoopbackServer::ClosedPort())}}}});
        Random::Seed(1);
        Log::SetLevel(LogLevel::Error);
    }
    ~LevelBotStage() override {
        Log::SetLevel(LogLevel::Info);
        Settings::Clear();
        Statics::ResetAll();
    }
};

TEST_P(LevelBotStage, WinsEveryLevelWithinTheLimit) {
    const int first = GetParam() * kLevelsPerStage;
    const std::vector<BotLevelResult> results =
        BotRunner::Play(SS_SOURCE_DIR "/content", first, first + kLevelsPerStage - 1);
    std::printf("%s", LevelBot::Table(results).c_str());
    ASSERT_EQ(static_cast<size_t>(kLevelsPerStage), results.size());
    for (int i = 0; i < kLevelsPerStage; ++i) {
        const BotLevelResult& r = results[static_cast<size_t>(i)];
        SCOPED_TRACE(testing::Message() << "level " << r.level << " (" << r.objective << ")");
        EXPECT_EQ(first + i, r.level) << "the levels are played in order";
        EXPECT_TRUE(r.won);
        EXPECT_LE(r.gameSeconds, LevelBot::kDefaultLimitSeconds);
        EXPECT_NE("none", r.objective);
    }
    // Winning the stage's last level leaves the next stage stored, as the Next button does.
    EXPECT_EQ((first + kLevelsPerStage) % (kStages * kLevelsPerStage), PrefManager::GetLevel());
}

INSTANTIATE_TEST_SUITE_P(EveryStage, LevelBotStage, ::testing::Range(0, kStages));

TEST(LevelBotCommand, PrintsItsTableAndSucceedsWhenEveryLevelIsWon) {
    const test::GameRun r = test::RunGame("--bot --levels 1-2", test::Stderr::Drop);
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("| level | objective | won |")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("| 1 | flip 3 | yes |")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("won 2 of 2 levels")) << r.out;
}

}  // namespace
}  // namespace ss
