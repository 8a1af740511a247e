// The game executable run headless as a user would: flags, script, report, exit statuses.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/prefs/pref_store.h"
#include "support/run_game.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::RunGame;
using Result = test::GameRun;

// Reads in binary so that stores can be compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a directory of its own, named after the process and the test, so that runs side
// by side do not share files.
class Runner : public ::testing::Test {
 protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ss_runner_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a directory left by a run that was cut short may have the
        // same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The unnamed stream is closed at the end of its statement, so the text is on file before the
    // game starts. The folder must exist already, since a stream creates none.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // The demo board of tests/fixtures/demo: a tap counter that saves its count.
    std::string Common() {
        return "--headless --content " SS_SOURCE_DIR "/tests/fixtures/demo --data-dir " +
               (dir / "data").string();
    }
    // Content whose settings file is a directory.
    std::string SettingsDirContent() {
        // Creates the last part of the path as a directory as well, so the settings path exists
        // but cannot be read as a file.
        fs::create_directories(dir / "odd/settings.json");
        return (dir / "odd").string();
    }
    fs::path dir;
};

TEST_F(Runner, ScriptedClicksReachTheReportAndTheStore) {
    std::string script = Write("in.txt", "0.5 click Canvas/TapButton\n1.0 click Canvas/TapButton\n");
    Result r = RunGame(Common() + " --seconds 2 --frame-rate 50 --input " + script + " --report -");
    ASSERT_EQ(r.status, 0) << r.out;
    // Parsing starts at the first brace, as other output may come before the report.
    auto json = nlohmann::json::parse(r.out.substr(r.out.find('{')));
    // 2 s at 50 frames a second.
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
    // The script's first click is at 0.5 s, so the 2 can only have come from the first run's
    // store.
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
          Case{"--config " + dir.string(), "cannot use the settings file"},
          Case{"--input " + dir.string(), "cannot read the input script"},
          Case{"--content " + SettingsDirContent(), "cannot use the settings file"},
          Case{"--bot --levels 3-1", "--levels: expected A-B or N"},
          Case{"--log-level loud", "--log-level: expected error, warn, info or debug"}}) {
        // The case's arguments follow the common ones, so the settings directory case passes
        // --content twice and relies on the later one being used.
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
    // A scene that fails to load ends with status 1, apart from the 2 that bad arguments and
    // unreadable inputs give.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("scene0/scene.json: A: components[0]: unknown class 'NoSuchThing'"),
              std::string::npos)
        << r.out;
}

TEST_F(Runner, TheBotPrintsOnlyItsTableUnlessMoreIsAskedFor) {
    const std::string bot = "--bot --levels 1 --content " SS_SOURCE_DIR "/content";
    Result quiet = RunGame(bot);
    ASSERT_EQ(quiet.status, 0) << quiet.out;
    // Position 0, not merely found: nothing may be printed ahead of the table.
    EXPECT_EQ(0u, quiet.out.find("| level |")) << quiet.out;
    EXPECT_EQ(std::string::npos, quiet.out.find("[info]")) << quiet.out;

    Result told = RunGame(bot + " --log-level info");
    ASSERT_EQ(told.status, 0) << told.out;
    EXPECT_NE(std::string::npos, told.out.find("[info] AdsManager_A is ready.")) << told.out;
    EXPECT_NE(std::string::npos, told.out.find("| 1 | flip 3 | yes |")) << told.out;
}

// A name typed as raw bytes: stored as UTF-8, and neither that run's report nor a later one over
// a store that already holds such bytes stops the game.
TEST_F(Runner, NamesThatAreNotUtf8AreStoredRepairedAndReportedRepaired) {
    const std::string common =
        "--headless --seconds 0.5 --data-dir " + (dir / "data").string() + " --report -";
    // FF and FE never occur in UTF-8, and C3 opens a two-byte sequence that the line's end cuts
    // short. Each of the three becomes one U+FFFD in the report.
    const std::string script = Write("name.txt", "0.2 type Canvas/MainPanel/NameField A\xFF\xFE\xC3\n");
    Result typed = RunGame(common + " --input " + script);
    ASSERT_EQ(typed.status, 0) << typed.out;
    // Looks for a brace at the start of a line, so that one inside a log line is not taken for the
    // report; the + 1 steps over the newline.
    auto report = nlohmann::json::parse(typed.out.substr(typed.out.find("\n{") + 1));
    EXPECT_EQ(report["prefs"]["PlayerName"], "A\uFFFD\uFFFD\uFFFD");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data/prefs.sqlite").c_str(), &db), SQLITE_OK);
    // Writes the raw bytes straight into the table, past any repair the game makes when it stores
    // a name, so the next run has to cope with them on reading.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET text_value = X'FFFEC3' WHERE key = 'PlayerName'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Result later = RunGame(common);
    ASSERT_EQ(later.status, 0) << later.out;
    report = nlohmann::json::parse(later.out.substr(later.out.find("\n{") + 1));
    EXPECT_EQ(report["prefs"]["PlayerName"], "\uFFFD\uFFFD\uFFFD");
}

// The store under each fault: the game plays the whole session, says what is wrong in one line,
// keeps the player's file, and its report never calls unsaved progress saved.
TEST_F(Runner, AFaultyStoreCostsOneLogLineAndNeverThePlayersFile) {
    const fs::path data = dir / "data";
    const fs::path file = data / "prefs.sqlite";
    const std::string script = Write("taps.txt", "0.2 click Canvas/TapButton\n0.4 click Canvas/TapButton\n");
    // Root may write whatever the modes say, so the read-only case has to give up root to mean
    // anything.
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string launcher;
        bool saved;         // the taps reach the file
        int tapsAfter;      // DemoTaps in the report
        bool keepsTheFile;  // the file (or the one moved aside) is byte for byte what it was
    };
    // Non-null only during the locked case: its make step opens the connection, and the loop
    // closes it after the run.
    sqlite3* locker = nullptr;
    const std::string nobody = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The cases that start from a saved 5 report 7 after two taps, even though the taps never
    // reach the file. The damaged store cannot be read, so its count starts from nothing and ends
    // at 2. The disk full case caps the size of files the game may write, and the shell then
    // replaces itself with the game's command line.
    const Case cases[] = {
        {"damaged", [&] { std::ofstream(file) << "not a store"; }, "", true, 2, true},
        {"read-only directory",
         [&] {
             // Under root the game runs as the unprivileged account, for whom the modes hold.
             if (root) {
                 ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
                 ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
             }
             // Without write permission on the directory, SQLite cannot create the journal it
             // needs beside the file, though the file can still be read.
             fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
         },
         nobody, false, 7, true},
        {"locked",
         [&] {
             ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
             // Takes the write lock at once and holds it through the whole run, while the saved
             // count stays readable.
             ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         "", false, 7, true},
        {"disk full", [] {}, "sh -c 'ulimit -f 8; exec \"$0\" \"$@\"' ", false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so one fault leaves nothing behind for the
        // next.
        fs::remove_all(data);
        fs::create_directories(data);
        // The damaged case writes its own file instead. For the others, the store goes out of
        // scope at the end of this block, before the fault is set up.
        if (std::string(c.name) != "damaged") {
            PrefStore saved;
            ASSERT_TRUE(saved.Open(file.string()));
            saved.SetInt("DemoTaps", 5);
        }
        c.make();
        // Read after the fault is in place, so for the damaged case these are the bad bytes that
        // must survive in the file moved aside.
        const std::string before = ReadAll(file);
        Result r =
            RunGame("--headless --seconds 0.6 --content " SS_SOURCE_DIR "/tests/fixtures/demo --data-dir " +
                        data.string() + " --input " + script + " --report -",
                    test::Stderr::Merge, c.launcher);
        // The lock is released before anything is checked, and the pointer cleared so that the
        // next case does not close it again.
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
            locker = nullptr;
        }
        // Gives back write permission, without which the next case and TearDown could not remove
        // the files. This comes before the first ASSERT on the run, as a failure there leaves the
        // test at once.
        fs::permissions(data, fs::perms::owner_all);
        ASSERT_EQ(r.status, 0) << r.out;
        size_t lines = 0;
        // Counts the store's log lines. The report's own "prefs" key does not match, since a quote
        // stands between the word and its colon.
        for (size_t at = r.out.find("prefs: "); at != std::string::npos; at = r.out.find("prefs: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << r.out;
        auto report = nlohmann::json::parse(r.out.substr(r.out.find("\n{") + 1));
        EXPECT_EQ(report["prefs"]["DemoTaps"], c.tapsAfter);
        EXPECT_EQ(report["store"]["saved"], c.saved);
        // Unsaved changes must be reported exactly when the taps did not reach the file, so the
        // two fields can never contradict each other.
        EXPECT_EQ(report["store"]["unsaved"].get<int>() > 0, !c.saved);
        if (std::string(c.name) == "damaged") {
            EXPECT_EQ(ReadAll(data / "prefs.sqlite.damaged"), before);
            EXPECT_EQ(report["store"]["movedAside"], (data / "prefs.sqlite.damaged").string());
        } else {
            // Compared inside EXPECT_TRUE, so a mismatch prints the message and not two binary
            // files.
            EXPECT_TRUE(ReadAll(file) == before) << "the player's file changed";
        }
    }
}

}  // namespace
}  // namespace ss
