/*
 * Checks a PrefStore against real SQLite files: which values come back, what happens to files it
 * cannot use, and what survives a crash or a write fault. The fixture gives each test a fresh
 * directory and collects the lines logged at Warn or above, so tests can assert both the data and
 * how often the store complained. Crashes and faults are played out in forked children, which
 * report through an exit status or a pipe. The parent, or a second store, then opens the same file
 * to see what really reached it. Raw SQLite helpers build the rows, tables and locks that the
 * store itself would not make.
 */
#include "platform/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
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
    // Compared only when kind is Int; the text samples leave it 0.
    int32_t intValue;
    std::string text;
};
// Built once on the first call and shared by the writer and the checker, so both walk the same
// list in the same order.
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

// Writes the whole list before anything is read back. "level" goes in as an integter and then as a
// text, so a store keyed by name alone would have lost the 7 by the time ExpectSamples asks for
// it.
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

// Binary mode keeps the bytes exact for before-and-after comparisons. A file that cannot be opened
// reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any earlier content. The temporary stream is destroyed at the end of the statement, so
// the bytes are flushed and the file closed before a store opens it.
void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Raw SQL on a file, for building files the store must refuse and for holding locks on it.
sqlite3* RawOpen(const fs::path& p) {
    // The caller owns the handle and must close it. A failure is an EXPECT because ASSERT can only
    // be used in functions returning void.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    return db;
}
void RawExec(sqlite3* db, const char* sql) {
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}
// Closes its connection before returning, so it holds no lock when the store under test opens the
// file.
void RawDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = RawOpen(p);
    RawExec(db, sql);
    sqlite3_close(db);
}

class PrefStoreTest : public ::testing::Test {
 protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ss_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ / "prefs.sqlite";
        // The sink captures this, so TearDown has to replace it before the fixture goes away.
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
    // Only a name after SetUp: the file appears when a test opens a store on it or writes it by
    // hand.
    fs::path path_;
    // A forked child fills its own copy, so lines logged there never show up here; tests that need
    // them install a sink inside the child.
    std::vector<std::string> warnings_;
};

TEST_F(PrefStoreTest, WritesSurviveAKilledProcess) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A second process that dies without closing anything: every write must already be on disk.
        PrefStore store;
        // The exit codes tell the parent how far the child got: 3 means the store did not open, 4
        // that the kill did not take effect. The parent prints the code if the child was not
        // killed as planned.
        if (!store.Open(path_)) _exit(3);
        WriteSamples(store);
        // SIGKILL cannot be caught, so neither the store's destructor nor SQLite's own close gets
        // a chance to finish the work.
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
    // Never opened, so this covers the store's behaviour with no file behind it.
    PrefStore memory;
    WriteSamples(memory);
    ExpectSamples(memory);

    {
        // The inner scope destroys this store before the file is opened again, so the values below
        // must come from disk.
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
    // The skin keys are tried both ways round to catch prefix matching in either direction. The
    // last pair catches keys cut at a NUL, which would turn "a\0b" into "a".
    const Case cases[] = {
        {"UserName", "Username"},
        {"Myid", "myid"},
        {"skinunlocked10", "skinunlocked1"},
        {"skinunlocked1", "skinunlocked10"},
        {"level", "level "},
        {"a", std::string("a\0b", 3)},
    };
    // Gives each file case its own database, case0 to case5, so a value left by an earlier pair
    // cannot be read as the default of a later one.
    int fileNo = 0;
    for (bool onFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((onFile ? "file: " : "memory: ") + c.written);
            PrefStore store;
            if (onFile) {
                ASSERT_TRUE(store.Open(dir_ / ("case" + std::to_string(fileNo++) + ".sqlite")));
            }
            // One key gets both kinds, so the other key is checked for a leaked integer and a
            // leaked text at once.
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
    // Six writes leave four entries, since "b" as text and "a" as integer were each written twice.
    // This must be an ASSERT: the loop below indexes want by the same i and would run past its end
    // on a longer list.
    ASSERT_EQ(all.size(), 4u);
    struct Want {
        const char* key;
        Kind kind;
        int32_t intValue;
        const char* text;
    };
    // Order is by byte value, so "B" (0x42) comes before "a" (0x61). For the shared key "b" the
    // integer comes first although the text was written first.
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

TEST_F(PrefStoreTest, DamagedFilesAreMovedAsideKeptAndANewStoreStarts) {
    // Makes a sound store large enough to damage: 2000 values of 40 characters are 80000 bytes of
    // text alone, far more than the three 4096-byte pages the page-scrambling case needs. The
    // batch makes it one transaction instead of 2000.
    auto fullStore = [](const fs::path& p) {
        PrefStore store;
        ASSERT_TRUE(store.Open(p));
        store.BeginBatch();
        for (int i = 0; i < 2000; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        store.CommitBatch();
    };  // closing checkpoints everything into the main file
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& p) {
             // The fixed seed gives the same garbage on each run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteBytes(p, bytes);
         }},
        {"short text", [](const fs::path& p) { WriteBytes(p, "my notes\n"); }},
        {"damaged pages",
         [&](const fs::path& p) {
             fullStore(p);
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Keep the header page, scramble the pages of the table.
             for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
             WriteBytes(p, bytes);
         }},
        {"truncated",
         [&](const fs::path& p) {
             fullStore(p);
             std::string bytes = ReadBytes(p);
             // The header page survives and still describes the full-length database, but half of
             // the pages it counts are gone.
             WriteBytes(p, bytes.substr(0, bytes.size() / 2));
         }},
        {"prefs table of another shape",
         [](const fs::path& p) { RawDatabase(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT)"); }},
        {"prefs table missing, another program's table there",
         [](const fs::path& p) {
             RawDatabase(p, "CREATE TABLE photos (id INTEGER PRIMARY KEY, data BLOB)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's ".damaged" file too; otherwise the next one would be kept
        // under a numbered name and the path check below would fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        // Taken after the damage is done, as the copy moved aside must match the damaged bytes and
        // not the store they came from.
        const std::string before = ReadBytes(path_);
        warnings_.clear();
        {
            PrefStore store;
            EXPECT_TRUE(store.Open(path_));
            EXPECT_TRUE(store.IsPersistent());
            // An ASSERT because the checks below read warnings_[0].
            ASSERT_EQ(warnings_.size(), 1u);
            const std::string aside = path_.string() + ".damaged";
            EXPECT_EQ(store.MovedAsidePath(), aside);
            EXPECT_NE(warnings_[0].find(path_.string()), std::string::npos) << warnings_[0];
            EXPECT_NE(warnings_[0].find(aside), std::string::npos) << warnings_[0];
            EXPECT_EQ(warnings_[0].find('\n'), std::string::npos) << "one line, please: " << warnings_[0];
            // Compared inside EXPECT_TRUE so that a mismatch prints the message and not kilobytes
            // of binary.
            EXPECT_TRUE(ReadBytes(aside) == before) << "the player's file was changed";

            EXPECT_EQ(store.GetInt("level"), 0);
            store.SetInt("money", 2000);
        }
        PrefStore reopened;
        EXPECT_TRUE(reopened.Open(path_));
        EXPECT_EQ(reopened.GetInt("money"), 2000);
        // Still the one warning from the first open: the replacement store must open as an
        // ordinary file.
        EXPECT_EQ(warnings_.size(), 1u);
    }
    // A second damaged file never replaces the first one kept.
    WriteBytes(path_, "more notes\n");
    // Continues from the last case in the loop, so ".damaged" is already taken and the new file
    // has to go to "-2".
    PrefStore again;
    EXPECT_TRUE(again.Open(path_));
    EXPECT_EQ(again.MovedAsidePath(), path_.string() + ".damaged-2");
    EXPECT_EQ(ReadBytes(path_.string() + ".damaged-2"), "more notes\n");
}

TEST_F(PrefStoreTest, ValuesOfTheWrongTypeOrRangeReadAsTheNearest32BitValue) {
    {
        // Lets the store create its own table first, so the raw insert below changes only the
        // values and not the shape of the table.
        PrefStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("money", 1);
    }
    // The second column is the kind, 0 for integers and 1 for texts, followed by the integer and
    // the text value. SQLite does not hold a column to its declared type here, so each row can
    // carry a value the store would not write itself. The 'money' row replaces the 1 saved above.
    RawDatabase(
        path_,
        "INSERT OR REPLACE INTO prefs VALUES"
        " ('money', 0, 'lots', NULL), ('level', 0, 99999999999, NULL), ('low', 0, -99999999999, NULL),"
        " ('huge', 0, 3.5e300, NULL), ('half', 0, 2.75, NULL), ('none', 0, NULL, NULL),"
        " ('PlayerName', 1, NULL, X'FFFEC3'), ('count', 1, NULL, 42), ('odd', 9, 5, 'x')");
    PrefStore store;
    ASSERT_TRUE(store.Open(path_));
    // Odd values are not damage: the file must stay in place and open without a word.
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(store.GetInt("money"), 0) << "an unparsable number reads 0";
    // 99999999999 is above 2147483647, so it is clamped instead of wrapping to an unrelated
    // number.
    EXPECT_EQ(store.GetInt("level"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetInt("low"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("huge"), std::numeric_limits<int32_t>::max());
    // The fraction is dropped, not rounded: 2.75 reads as 2.
    EXPECT_EQ(store.GetInt("half"), 2);
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetString("PlayerName"), "\xFF\xFE\xC3");
    EXPECT_EQ(store.GetString("count"), "42");
    // The table holds nine rows; the one of kind 9 is left out of the list.
    EXPECT_EQ(store.All().size(), 8u) << "a row of an unknown kind is not ours to read";
}

// Runs body in a child process and returns what it wrote to the pipe (empty: all went well).
// Under root the child drops to the unprivileged account, so file modes bind it; the store
// directory is handed to that account first.
std::string InChild(const fs::path& dir, const std::function<std::string()>& body) {
    // A failed EXPECT in a child would not reach the parent's test result, so the body reports by
    // text instead. The fork also confines what the body does to its process, such as signal
    // settings, file size limits and dropped privileges.
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(out[0]);
        std::string result;
        if (geteuid() == 0) {
            const uid_t nobody = 65534;
            // Ownership has to change before setuid, while the process is still root.
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (chown(entry.path().c_str(), nobody, nobody) != 0) result = "chown";
            // The group goes first, because after setuid the process no longer has the right to
            // change it.
            if (chown(dir.c_str(), nobody, nobody) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                result = "cannot drop privileges";
        }
        if (result.empty()) result = body();
        if (write(out[1], result.data(), result.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must close its own write end, or read would never see the end of the pipe and the
    // loop below would hang.
    close(out[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waits only after the pipe is drained, since a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    // Makes the result non-empty even when the child died before writing, so a crash is not taken
    // for success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child ended badly)";
    return result;
}

TEST_F(PrefStoreTest, AnUnwritableStoreGivesItsValuesSaysSoOnceAndSavesOnceItCan) {
    // Each fault is made after the saved game exists and lifted again mid-session.
    struct Fault {
        const char* name;
        bool beforeOpen;  // made before the store is opened, else during play
        std::function<void(const fs::path&dir)> make, lift;
    };
    // Shared by the make and lift of the lock case. Both run in the child, so the connection is
    // opened and closed in the same process.
    sqlite3* locker = nullptr;
    const Fault faults[] = {
        {"read-only directory and file", true,
         [](const fs::path& d) {
             fs::permissions(d / "prefs.sqlite", fs::perms::owner_read);
             // The file can still be found and read, but nothing can be created beside it, such as
             // a write-ahead log.
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_all);
             fs::permissions(d / "prefs.sqlite", fs::perms::owner_read | fs::perms::owner_write);
         }},
        {"locked by another program", false,
         [&](const fs::path& d) {
             locker = RawOpen(d / "prefs.sqlite");
             // Takes the write lock at once instead of at the first write, so the store's writes
             // are refused while its reads still work.
             RawExec(locker, "BEGIN IMMEDIATE");
         },
         [&](const fs::path&) {
             RawExec(locker, "ROLLBACK");
             sqlite3_close(locker);
         }},
        {"disk full", false,
         [](const fs::path&) {
             // By default this signal ends the process when a file grows past the limit; ignored,
             // the write fails with an error the store can handle.
             signal(SIGXFSZ, SIG_IGN);
             // Only the soft limit drops to 4096 bytes. The hard limit stays unlimited, so lift
             // can raise it again without privileges.
             const rlimit tiny{4096, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &tiny);
         },
         [](const fs::path&) {
             const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            // Closed before the fork below, as an SQLite connection must not be carried into a
            // child process.
            PrefStore saved;
            ASSERT_TRUE(saved.Open(path_));
            saved.SetInt("level", 7);
            saved.SetInt("money", 3000);
            saved.SetString("PlayerName", "Ada");
        }
        const std::string failure = InChild(dir_, [&]() -> std::string {
            std::vector<std::string> lines;
            Log::SetSink([&](LogLevel level, const std::string& line) {
                if (level >= LogLevel::Warn) lines.push_back(line);
            });
            std::string bad;
            // Gathers every failed check instead of stopping at the first, so one run shows all
            // that went wrong under a fault.
            auto check = [&](bool ok, const std::string& what) {
                if (!ok) bad += what + "; ";
            };
            PrefStore store;
            if (f.beforeOpen) f.make(dir_);
            store.Open(path_);
            check(store.GetInt("level") == 7 && store.GetInt("money") == 3000 &&
                      store.GetString("PlayerName") == "Ada",
                  "the saved progress was not read");
            if (!f.beforeOpen) f.make(dir_);
            store.BeginBatch();
            store.SetInt("money", 3100);
            store.SetInt("level", 8);
            store.CommitBatch();
            // Fifty more failing writes must neither add warnings nor pile up in the unsaved
            // count.
            for (int i = 0; i < 50; ++i) store.SetInt("flips", i);
            check(store.GetInt("money") == 3100 && store.GetInt("flips") == 49,
                  "the session lost its writes");
            // Three values are unsaved: "money", "level" and "flips". The count is of distinct
            // values, so the fifty writes to "flips" add one.
            check(!store.IsPersistent() && store.UnsavedCount() == 3, "a failed write was reported as saved");
            check(lines.size() == 1 && lines[0].find("cannot be saved") != std::string::npos &&
                      lines[0].find(path_.string()) != std::string::npos,
                  "expected one line saying progress cannot be saved, got " + std::to_string(lines.size()) +
                      (lines.empty() ? "" : ": " + lines[0]));
            {
                // A separate store sees only what is in the file, while the one under test answers
                // from the values it holds back.
                PrefStore look;  // what a crash now would leave
                look.Open(path_);
                check(look.GetInt("level") == 7 && look.GetInt("money") == 3000,
                      "the file changed under a fault");
            }
            const size_t seen = lines.size();  // the look may have said its own line
            f.lift(dir_);
            // One ordinary write is enough to flush the rest: "money" and "level" are not set
            // again, yet the reopened store below must find 3100 and 8 beside this 50.
            store.SetInt("flips", 50);
            check(store.IsPersistent() && store.UnsavedCount() == 0,
                  "the next write after the fault did not save");
            check(lines.size() == seen, "more warnings after the fault was lifted");
            Log::SetSink(nullptr);
            PrefStore reopened;
            reopened.Open(path_);
            check(reopened.GetInt("level") == 8 && reopened.GetInt("money") == 3100 &&
                      reopened.GetInt("flips") == 50 && reopened.GetString("PlayerName") == "Ada",
                  "what was held back is not all in the file");
            return bad;
        });
        EXPECT_EQ(failure, "");
    }
}

TEST_F(PrefStoreTest, AnUnreadableFileIsNeverWritten) {
    {
        PrefStore saved;
        ASSERT_TRUE(saved.Open(path_));
        saved.SetInt("money", 3000);
    }
    const std::string before = ReadBytes(path_);
    // Run through InChild because root would ignore the file mode and read the file anyway.
    const std::string failure = InChild(dir_, [&]() -> std::string {
        int warnings = 0;
        // The comparison adds 1 for a line at Warn or above and 0 for others.
        Log::SetSink([&](LogLevel level, const std::string&) { warnings += level >= LogLevel::Warn; });
        fs::permissions(path_, fs::perms::none);
        PrefStore store;
        std::string bad;
        if (store.Open(path_) || store.GetInt("money") != 0) bad += "an unreadable file was used; ";
        // The file is writable again from here on, so only the store's own decision keeps the next
        // write off it.
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
        // The game went on from scratch: its writes must not land on progress it never saw.
        store.SetInt("money", 2000);
        if (store.IsPersistent()) bad += "reported as saved; ";
        // One line covers both the failed open and the later write.
        if (warnings != 1) bad += std::to_string(warnings) + " warnings; ";
        Log::SetSink(nullptr);
        return bad;
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(ReadBytes(path_) == before) << "the player's file was changed";
}

TEST_F(PrefStoreTest, UnopenablePathRunsOnMemory) {
    PrefStore store;
    // The parent directory is missing, and the store must not create it, as checked below.
    EXPECT_FALSE(store.Open(dir_ / "no-such-dir" / "prefs.sqlite"));
    EXPECT_EQ(warnings_.size(), 1u);
    store.SetInt("level", 3);
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
    EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(PrefStoreTest, ABatchReachesTheFileWholeOrNotAtAll) {
    // A child killed inside a batch leaves nothing of it; one killed right after leaves all.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "killed after the commit" : "killed inside the batch");
        // Each round starts from a new file; on the first there is nothing to remove, which is not
        // an error.
        fs::remove(path_);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefStore store;
            if (!store.Open(path_)) _exit(3);
            // Saved outside the batch, so these must survive in both rounds. They also make a
            // half-applied batch visible: 150 with level 4, for example, would match neither
            // round.
            store.SetInt("level", 4);
            store.SetInt("money", 100);
            store.BeginBatch();
            store.SetInt("money", 150);
            store.SetInt("level", 5);
            if (store.GetInt("level") != 5) _exit(5);  // reads inside see the batch
            if (commit) store.CommitBatch();
            kill(getpid(), SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child's early exits, 3 for a failed open and 5 for a read that missed the batch, are
        // not signals, so they fail here with their code.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << WEXITSTATUS(status);
        PrefStore store;
        ASSERT_TRUE(store.Open(path_));
        EXPECT_EQ(store.GetInt("level"), commit ? 5 : 4);
        EXPECT_EQ(store.GetInt("money"), commit ? 150 : 100);
    }
}

}  // namespace
}  // namespace ss
