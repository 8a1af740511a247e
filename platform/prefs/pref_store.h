#pragma once
// The saved-progress store: named 32-bit signed integers and named texts, kept in one SQLite file.
//
// Contract:
// - A key that was never written reads 0 (integer) or "" (text). Keys are case-sensitive and
//   compared byte for byte. An integer and a text of the same name are two separate values.
// - Every write is its own committed transaction (WAL, synchronous=NORMAL): once Set* returns,
//   the value survives the process being killed. A read that follows a write sees it.
// - Nothing is ever reported to the caller. A file that cannot be opened or is not a sound store
//   of ours is logged once and left untouched, and the store runs in memory for the session. A
//   write that fails later (disk full, file locked by someone else) does the same, carrying the
//   values already read over, so the game keeps seeing what it wrote.
// - Main thread only. Not copyable; statements stay prepared for the store's lifetime.
#include <cstdint>
#include <string>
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
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens or creates the store file. Returns true when writes now go to that file; false when
    // the file was refused (logged) and the store runs on an empty in-memory store instead.
    bool Open(const std::string& path);
    // Drops whatever was open and starts an empty in-memory store.
    void OpenInMemory();

    // True while writes reach a file.
    bool IsPersistent() const { return persistent_; }
    // The file asked for by the last Open ("" after OpenInMemory).
    const std::string& Path() const { return path_; }

    int32_t GetInt(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    std::string GetString(const std::string& key) const;
    void SetString(const std::string& key, const std::string& value);

    // Every stored value, sorted by key (bytewise) and then kind (Int before Text).
    std::vector<Entry> All() const;

 private:
    bool OpenFile(const std::string& path, std::string* why);
    bool OpenMemoryDb();
    bool CheckFile(std::string* why);
    bool CreateSchema(std::string* why);
    bool PrepareStatements(std::string* why);
    void Close();
    bool WriteInt(const std::string& key, int32_t value);
    bool WriteText(const std::string& key, const std::string& value);
    void FallBackToMemory(const char* during);
    void WarnReadFailure() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* getInt_ = nullptr;
    sqlite3_stmt* getText_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    std::string path_;
    bool persistent_ = false;
    mutable bool readWarned_ = false;
};

}  // namespace ss
