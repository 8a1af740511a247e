#pragma once
// The saved-progress store: named 32-bit signed integers and named texts, kept in one SQLite file.
//
// Contract:
// - A key that was never written reads 0 (integer) or "" (text). Keys are case-sensitive and
//   compared byte for byte. An integer and a text of the same name are two separate values.
// - The values are read from the file once, at Open, and answered from memory from then on.
// - Every write outside a batch is its own committed transaction (WAL, synchronous=NORMAL): once
//   Set* returns and IsPersistent() holds, the value survives the process being killed. The writes
//   between BeginBatch and the matching CommitBatch reach the file together in one transaction, or
//   not at all. A read that follows a write sees it, batch or not.
// - Nothing is reported to the caller; each fault is one log line:
//   * a file that is not a sound store of ours (garbage, damaged pages, someone else's database)
//     is renamed aside, kept byte for byte, and a new store is started in its place;
//   * a file that can be read but not written (read-only, locked by someone else, disk full)
//     gives its values; writes are kept in memory and tried again with every later write until
//     one gets through, and then everything held back is written;
//   * a file that cannot even be read is left alone for the session, which runs in memory.
// - A stored integer outside the 32-bit range reads as the nearest end of the range; a value of
//   the wrong type reads as 0 or as its text.
// - Main thread only. Not copyable.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ss {

class PrefStore {
 public:
    enum class Kind { Int = 0, Text = 1 };

    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        int32_t intValue = 0;  // meaningful when kind == Int
        std::string text;      // meaningful when kind == Text
    };

    // Starts empty, in memory.
    PrefStore();
    // Tries once more to write what is held back.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens or creates the store file. Returns true when writes now reach that file.
    bool Open(const std::string& path);
    // Drops whatever was open and starts an empty in-memory store.
    void OpenInMemory();

    // True when a file is open and every value written so far is in it.
    bool IsPersistent() const;
    // Writes made but not (yet) in the file: held back by a fault or an open batch.
    size_t UnsavedCount() const { return pending_.size(); }
    // Transactions written to the file since Open: one a write outside a batch, one a batch.
    uint64_t Transactions() const { return transactions_; }
    // The file asked for by the last Open ("" after OpenInMemory).
    const std::string& Path() const { return path_; }
    // Where a damaged file was moved by the last Open ("" when none was).
    const std::string& MovedAsidePath() const { return movedAside_; }

    int32_t GetInt(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    std::string GetString(const std::string& key) const;
    void SetString(const std::string& key, const std::string& value);

    // Writes between these reach the file in one transaction. Pairs nest; the outermost commits.
    void BeginBatch();
    void CommitBatch();

    // Every stored value, sorted by key (bytewise) and then kind (Int before Text).
    std::vector<Entry> All() const;

 private:
    using Slot = std::pair<std::string, Kind>;
    enum class Probe { Read, Damaged, Unreadable };

    Probe ReadFile(std::string* why);
    Probe ReadWith(const std::string& uri, int flags, std::string* why);
    Probe ReadRows(sqlite3* db, std::string* why);
    bool MoveAside(std::string* why);
    bool OpenForWriting(std::string* why);
    bool Flush();
    bool WritePending(std::string* why);
    void CloseFile();
    void Put(Entry e);

    std::map<Slot, Entry> values_;
    std::map<Slot, Entry> pending_;  // written, not yet in the file
    sqlite3* file_ = nullptr;        // open for writing
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    std::string path_;
    std::string movedAside_;
    bool writable_ = false;       // the file's contents are known, so held-back writes may go to it
    bool tableReady_ = false;     // the prefs table exists in the file
    bool unsavedWarned_ = false;  // the "cannot be saved" line was logged for this fault
    int batchDepth_ = 0;
    uint64_t transactions_ = 0;
};

}  // namespace ss
