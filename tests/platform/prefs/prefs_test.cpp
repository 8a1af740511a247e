/*
 * Checks that the static Prefs calls go to whichever store is installed, that the data directory
 * is worked out from the environment, and that directories are made on disk. Prefs and Log both
 * hold state shared by the whole process. The fixture therefore resets them before and after a
 * test, and gathers log lines of level Warn and above so that a test can count them.
 */
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "support/scoped_env.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

class PrefsTest : public ::testing::Test {
 protected:
    void SetUp() override {
        Prefs::Use(nullptr);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Log::SetSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        Prefs::Use(nullptr);
        Log::SetSink(nullptr);
    }
    std::vector<std::string> warnings_;
};

TEST_F(PrefsTest, CallsReachTheInstalledStoreAndFallBackToAFreshMemoryStore) {
    // Before start-up installs anything, calls still work.
    Prefs::SetInt("OnceGame", 1);
    EXPECT_EQ(Prefs::GetInt("OnceGame"), 1);

    PrefStore installed;
    Prefs::Use(&installed);
    EXPECT_EQ(&Prefs::Store(), &installed);
    EXPECT_EQ(Prefs::GetInt("OnceGame"), 0) << "the installed store starts from its own contents";
    Prefs::SetInt("money", 2000);
    Prefs::SetString("PlayerName", "Player");
    EXPECT_EQ(installed.GetInt("money"), 2000);
    EXPECT_EQ(installed.GetString("PlayerName"), "Player");

    // Prefs holds the address of a local here, so it must be uninstalled before the test body
    // ends.
    Prefs::Use(nullptr);
    EXPECT_NE(&Prefs::Store(), &installed);
    EXPECT_EQ(Prefs::GetInt("OnceGame"), 0) << "going back must give an emptied memory store";
    EXPECT_EQ(Prefs::GetInt("money"), 0);
    Prefs::SetInt("money", 5);
    EXPECT_EQ(installed.GetInt("money"), 2000) << "an uninstalled store must not receive writes";
}

TEST_F(PrefsTest, DefaultDataDirFollowsTheBaseDirectoryConvention) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string want;
    };
    // With no value, an empty value or a relative path in XDG_DATA_HOME, the directory is built
    // from HOME instead.
    const Case cases[] = {
        {"/data/xdg", "/home/ada", "/data/xdg/somersault"},
        {std::nullopt, "/home/ada", "/home/ada/.local/share/somersault"},
        {"", "/home/ada", "/home/ada/.local/share/somersault"},
        {"relative/dir", "/home/ada", "/home/ada/.local/share/somersault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultDataDir(), c.want);
    }
}

TEST_F(PrefsTest, EnsureDirCreatesParentsAndRefusesAFileInTheWay) {
    char tmpl[] = "/tmp/ss_prefsdir_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so tmpl must be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;

    const fs::path nested = root / "a" / "b" / "somersault";
    EXPECT_TRUE(Prefs::EnsureDir(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(Prefs::EnsureDir(nested)) << "an existing directory is fine";
    EXPECT_TRUE(warnings_.empty());

    const fs::path file = root / "taken";
    std::ofstream(file) << "x";
    EXPECT_FALSE(Prefs::EnsureDir(file));
    EXPECT_FALSE(Prefs::EnsureDir(file / "below"));
    // One warning for each refusal; the successful calls above added none.
    EXPECT_EQ(warnings_.size(), 2u);

    fs::remove_all(root);
}

}  // namespace
}  // namespace ss
