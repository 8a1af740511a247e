#include "platform/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using Kind = PrefStore::Kind;

// One value of every awkward sort: 32-bit extremes, keys differing only in case, an integer and
// a text under one name, text that looks like SQL, non-ASCII text and a NUL inside a text.
struct Sample {
    std::string key;
    Kind kind;
    int32_t intValue;
    std::string text;
};
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"level", Kind::Int, 7, ""},
        {"level", Kind::Text, 0, "'; DROP TABLE prefs; --"},
        {"money", Kind::Int, std::numeric_limits<int32_t>::max(), ""},
        {"Myid", Kind::Int, std::numeric_limits<int32_t>::min(), ""},
        {"myid", Kind::Int, -1, ""},
        {"UserName", Kind::Text, 0, "çğıöşü 名前"},
        {"Username", Kind::Text, 0, std::string("a\0b", 3)},
        {"key with 'quote'", Kind::Int, 42, ""},
    };
    return samples;
}

void WriteSamples(PrefStore& store) {
    for (const Sample& s : Samples()) {
        if (s.kind == Kind::Int)
            store.SetInt(s.key, s.intValue);
        else
            store.SetString(s.key, s.text);
    }
}

void ExpectSamples(const PrefStore& store) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.key);
        if (s.kind == Kind::Int)
            EXPECT_EQ(store.GetInt(s.key), s.intValue);
        else
            EXPECT_EQ(store.GetString(s.key), s.text);
    }
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Raw SQL on a file, for building files the store must refuse and for holding locks on it.
sqlite3* RawOpen(const fs::path& p) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    return db;
}
void RawExec(sqlite3* db, const char* sql) {
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}
void RawDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = RawOpen(p);
    RawExec(db, sql);
    sqlite3_close(db);
}

class PrefStoreTest : public ::testing::Test {
 protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ss_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ / "prefs.sqlite";
        Log::SetSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        Prefs::Use(nullptr);
        Log::SetSink(nullptr);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path path_;
    std::vector<std::string> warnings_;
};

TEST_F(PrefStoreTest, WritesSurviveAKilledProcess) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A second process that dies without closing anything: every write must already be on disk.
        PrefStore store;
        if (!store.Open(path_)) _exit(3);
        WriteSamples(store);
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child exit status " << WEXITSTATUS(status);
    // Nothing was checkpointed: the values live only in the write-ahead log the killed process left.
    EXPECT_GT(fs::file_size(path_.string() + "-wal"), 0u);

    PrefStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(store.IsPersistent());
    ExpectSamples(store);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(PrefStoreTest, RoundTripsInMemoryAndThroughAReopenedFile) {
    PrefStore memory;
    WriteSamples(memory);
    ExpectSamples(memory);

    {
        PrefStore file;
        ASSERT_TRUE(file.Open(path_));
        WriteSamples(file);
    }
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    ExpectSamples(reopened);
}

TEST_F(PrefStoreTest, DistinctKeysNeverShareAValue) {
    // Each pair: writing the first key must leave the second reading its default.
    struct Case {
        std::string written, read;
    };
    const Case cases[] = {
        {"UserName", "Username"},
        {"Myid", "myid"},
        {"skinunlocked10", "skinunlocked1"},
        {"skinunlocked1", "skinunlocked10"},
        {"level", "level "},
        {"a", std::string("a\0b", 3)},
    };
    int fileNo = 0;
    for (bool onFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((onFile ? "file: " : "memory: ") + c.written);
            PrefStore store;
            if (onFile) {
                ASSERT_TRUE(store.Open(dir_ / ("case" + std::to_string(fileNo++) + ".sqlite")));
            }
            store.SetInt(c.written, 5);
            store.SetString(c.written, "x");
            EXPECT_EQ(store.GetInt(c.read), 0);
            EXPECT_EQ(store.GetString(c.read), "");
            EXPECT_EQ(store.GetInt(c.written), 5);
            EXPECT_EQ(store.GetString(c.written), "x");
        }
    }
}

TEST_F(PrefStoreTest, IntAndTextOfOneNameAreSeparateValues) {
    PrefStore store;
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetString("k"), "") << "an integer must not be readable as text";
    store.SetString("k", "three");
    EXPECT_EQ(store.GetInt("k"), 3) << "writing the text must not disturb the integer";
    store.SetInt("k", 4);
    EXPECT_EQ(store.GetString("k"), "three");
}

TEST_F(PrefStoreTest, AllListsEachValueOnceSortedByKeyThenKind) {
    PrefStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetString("b", "old");
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("B", "upper");
    store.SetString("b", "new");
    store.SetInt("a", -9);

    std::vector<PrefStore::Entry> all = store.All();
    ASSERT_EQ(all.size(), 4u);
    struct Want {
        const char* key;
        Kind kind;
        int32_t intValue;
        const char* text;
    };
    const Want want[] = {{"B", Kind::Text, 0, "upper"},
                         {"a", Kind::Int, -9, ""},
                         {"b", Kind::Int, 2, ""},
                         {"b", Kind::Text, 0, "new"}};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].key, want[i].key);
        EXPECT_EQ(all[i].kind, want[i].kind);
        EXPECT_EQ(all[i].intValue, want[i].intValue);
        EXPECT_EQ(all[i].text, want[i].text);
    }
}

TEST_F(PrefStoreTest, RefusedFilesAreLeftIntactAndTheGameRunsOnMemory) {
    auto damagedPages = [](const fs::path& p) {
        {
            PrefStore store;
            ASSERT_TRUE(store.Open(p));
            for (int i = 0; i < 2000; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        }  // closing checkpoints everything into the main file
        std::string bytes = ReadBytes(p);
        ASSERT_GT(bytes.size(), 3 * 4096u);
        // Keep the header page, scramble the pages of the table.
        for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
        WriteBytes(p, bytes);
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& p) {
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteBytes(p, bytes);
         }},
        {"short text", [](const fs::path& p) { WriteBytes(p, "my notes\n"); }},
        {"damaged pages", damagedPages},
        {"prefs table of another shape",
         [](const fs::path& p) { RawDatabase(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT)"); }},
        {"database of another program",
         [](const fs::path& p) {
             RawDatabase(p, "CREATE TABLE photos (id INTEGER PRIMARY KEY, data BLOB)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        c.make(path_);
        const std::string before = ReadBytes(path_);
        warnings_.clear();
        {
            PrefStore store;
            EXPECT_FALSE(store.Open(path_));
            EXPECT_FALSE(store.IsPersistent());
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_NE(warnings_[0].find(path_.string()), std::string::npos) << warnings_[0];
            EXPECT_EQ(warnings_[0].find('\n'), std::string::npos) << "one line, please: " << warnings_[0];

            Prefs::Use(&store);
            Prefs::SetInt("money", 2000);
            Prefs::SetString("PlayerName", "Player");
            EXPECT_EQ(Prefs::GetInt("money"), 2000);
            EXPECT_EQ(Prefs::GetString("PlayerName"), "Player");
            EXPECT_EQ(Prefs::GetInt("level"), 0);
            Prefs::Use(nullptr);
        }
        EXPECT_EQ(ReadBytes(path_), before) << "the player's file was changed";
        EXPECT_FALSE(fs::exists(path_.string() + "-wal"));
        EXPECT_EQ(warnings_.size(), 1u);
    }
}

TEST_F(PrefStoreTest, UnopenablePathRunsOnMemory) {
    PrefStore store;
    EXPECT_FALSE(store.Open(dir_ / "no-such-dir" / "prefs.sqlite"));
    EXPECT_EQ(warnings_.size(), 1u);
    store.SetInt("level", 3);
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
}

TEST_F(PrefStoreTest, WriteBlockedByAnotherProcessKeepsEverythingReadable) {
    PrefStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("money", 100);
    store.SetString("PlayerName", "Ada");

    sqlite3* other = RawOpen(path_);
    RawExec(other, "BEGIN IMMEDIATE");  // holds the write lock past our busy timeout
    store.SetInt("money", 105);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(store.GetInt("money"), 105);
    EXPECT_EQ(store.GetString("PlayerName"), "Ada");
    store.SetInt("level", 2);
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(warnings_.size(), 1u) << "one warning per session, not per write";
    RawExec(other, "ROLLBACK");
    sqlite3_close(other);

    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.GetInt("money"), 100);
    EXPECT_EQ(reopened.GetInt("level"), 0);
}

}  // namespace
}  // namespace ss
