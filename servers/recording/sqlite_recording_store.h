#pragma once
// Recordings in one SQLite file (WAL) in the server's data directory, motion texts packed to
// about three eighths of their size, or half for texts the game does not write (see
// packed_motion.h). Uploads arriving together are stored in one transaction
// by a writer thread (an upload is answered only once its transaction is committed), and the
// write-ahead log is folded back into the database by a thread of its own, so the flush to disk
// that this takes never holds up an upload. Several processes may share the file; the change
// check of the served file (Version) costs no query: see there.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "servers/common/sqlite_db.h"
#include "servers/recording/recording_store.h"

namespace ss::server {

class SqliteRecordingStore : public RecordingStore {
 public:
    static constexpr const char* kFileName = "recordings.sqlite3";

    SqliteRecordingStore() = default;
    ~SqliteRecordingStore() override;

    // Opens or creates <dataDir>/recordings.sqlite3 with its schema; false with the reason.
    bool Open(const std::string& dataDir, std::string& error);
    // The same for a file named outright (--db sqlite:PATH).
    bool OpenFile(const std::string& path, std::string& error);

    bool Add(const Recording& recording, RecordingKind kind, std::string& error) override;
    bool Recent(RecordingKind kind, int limit, std::vector<Recording>& out, std::string& error) override;
    int Count(RecordingKind kind) override;
    bool Ping() override;
    int64_t Version(RecordingKind kind) override;
    std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                            double burst) override;

 private:
    struct Pending {
        const Recording* recording = nullptr;
        RecordingKind kind = RecordingKind::Play;
        std::optional<std::string> packed;  // the motion text packed, when it can be
        bool done = false;
        bool stored = false;
        std::condition_variable doneSignal;
    };
    // Shared by the upload that waits and the writer, which signals it after letting go of the
    // queue: the upload may have seen its answer and gone by then.
    using PendingPtr = std::shared_ptr<Pending>;
    // Stores a batch in one transaction, under the database's lock: all of it or none.
    bool StoreBatch(const std::vector<PendingPtr>& batch, std::string& error);
    void Writes();
    void Checkpoints();

    SqliteDb db_;
    std::unique_ptr<SqliteStatement> insert_, begin_, commit_, rollback_;  // used under the lock
    std::string logPath_;
    std::atomic<int64_t> commits_{0};  // by this store's writer

    std::mutex queueMutex_;  // guards queue_, closing_ and each Pending's done and stored
    std::condition_variable queueWake_;
    std::vector<PendingPtr> queue_;
    std::atomic<size_t> queued_{0};  // queue_'s size, written under the lock, read without it
    bool writerAsleep_ = false;      // the writer waits on queueWake_
    bool closing_ = false;
    std::thread writer_;

    SqliteDb checkpointer_;
    std::thread checkpointThread_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
};

}  // namespace ss::server
