#include "servers/recording/sqlite_recording_store.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <utility>

#include "servers/common/rate_limiter.h"
#include "servers/recording/packed_motion.h"

namespace ss::server {

namespace {
// Recordings are never deleted, so a plain rowid key grows in upload order as AUTOINCREMENT's
// does, without the sequence table's page that AUTOINCREMENT writes in every commit. Files made
// before keep their AUTOINCREMENT table, which reads the same.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS recordings (
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL,
    pos_rot TEXT NOT NULL,
    level TEXT NOT NULL,
    player_name TEXT NOT NULL,
    country TEXT NOT NULL,
    samples INTEGER NOT NULL,
    received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
    pos_rot_packed BLOB
);
CREATE INDEX IF NOT EXISTS recordings_by_kind ON recordings (kind, id);
)";
constexpr auto kCheckpointEvery = std::chrono::seconds(1);
// How long the writer looks out for the next upload before it sleeps: about the time an upload
// takes to arrive and be checked, under a stream of them.
constexpr auto kWriterWatch = std::chrono::microseconds(300);

// A pause in a wait loop, easy on the core it runs on and its sibling.
void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
// A write-ahead log that grew under a stream of uploads is cut back to this when it starts again.
constexpr int64_t kLogLimitBytes = 64 << 20;

// pos_rot_packed holds the motion text packed (see packed_motion.h), and pos_rot is then empty:
// three eighths to half the bytes for the one writer to write. Files from before it get the column added.
constexpr const char* kHasPackedColumn =
    "SELECT count(*) FROM pragma_table_info('recordings') WHERE name = 'pos_rot_packed'";
constexpr const char* kAddPackedColumn = "ALTER TABLE recordings ADD COLUMN pos_rot_packed BLOB";
const std::string kEmpty;

// A thread of the store's own: signals are for the thread that waits for them, never this one.
template <typename F>
std::thread QuietThread(F f) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread t(std::move(f));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return t;
}

// Runs a statement without rows from a fresh start.
bool Run(SqliteStatement& s) {
    const bool ok = s.Run();
    s.Reset();
    return ok;
}
}  // namespace

SqliteRecordingStore::~SqliteRecordingStore() {
    {
        std::lock_guard lock(queueMutex_);
        closing_ = true;
    }
    queueWake_.notify_all();
    if (writer_.joinable()) writer_.join();  // after storing what was handed in
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    // Statements go before their connection.
    insert_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
}

bool SqliteRecordingStore::Open(const std::string& dataDir, std::string& error) {
    return OpenFile(dataDir + "/" + kFileName, error);
}

bool SqliteRecordingStore::OpenFile(const std::string& path, std::string& error) {
    if (!db_.Open(path, error)) return false;
    auto lock = db_.Lock();
    if (!db_.Exec(kSchema, &error)) {
        error = "cannot create the recordings table: " + error;
        return false;
    }
    {
        SqliteStatement has = db_.Prepare(kHasPackedColumn);
        if (!has.Step()) {
            error = "cannot read the recordings table: " + has.Error();
            return false;
        }
        if (has.Int(0) == 0 && !db_.Exec(kAddPackedColumn, &error)) {
            error = "cannot add to the recordings table: " + error;
            return false;
        }
    }
    insert_ = std::make_unique<SqliteStatement>(
        db_.Prepare("INSERT INTO recordings (kind, pos_rot, pos_rot_packed, level, player_name, country, "
                    "samples) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    begin_ = std::make_unique<SqliteStatement>(db_.Prepare("BEGIN IMMEDIATE"));
    commit_ = std::make_unique<SqliteStatement>(db_.Prepare("COMMIT"));
    rollback_ = std::make_unique<SqliteStatement>(db_.Prepare("ROLLBACK"));
    for (const auto* s : {insert_.get(), begin_.get(), commit_.get(), rollback_.get()})
        if (!s->Valid()) {
            error = "cannot prepare the recording statements: " + db_.LastError();
            return false;
        }
    logPath_ = path + "-wal";
    // The writer never checkpoints itself: that would flush to disk inside an upload.
    if (!db_.Exec("PRAGMA wal_autocheckpoint=0", &error) ||
        !db_.Exec("PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes), &error))
        return false;
    if (!checkpointer_.Open(path, error)) return false;
    checkpointThread_ = QuietThread([this] { Checkpoints(); });
    writer_ = QuietThread([this] { Writes(); });
    return true;
}

void SqliteRecordingStore::Checkpoints() {
    std::unique_lock lock(stopMutex_);
    while (!stopSignal_.wait_for(lock, kCheckpointEvery, [this] { return stopping_; })) {
        lock.unlock();
        // Passive: copies what it can without waiting for the writer, which is never held up
        // for it (a pass ends with a flush to disk that can take long under load). The log
        // starts again from its beginning when an upload finds all of it copied, so under a
        // steady stream of uploads it grows until the stream pauses for a pass.
        checkpointer_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
        lock.lock();
    }
    checkpointer_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

bool SqliteRecordingStore::Add(const Recording& r, RecordingKind kind, std::string& error) {
    auto mine = std::make_shared<Pending>();
    mine->recording = &r;
    mine->kind = kind;
    if (r.packedPosRot.empty()) mine->packed = PackMotionText(r.posRot);
    std::unique_lock queue(queueMutex_);
    if (closing_) {
        error = "the store is closing";
        return false;
    }
    queue_.push_back(mine);
    queued_.store(queue_.size(), std::memory_order_release);
    if (writerAsleep_) queueWake_.notify_one();
    mine->doneSignal.wait(queue, [&] { return mine->done; });
    queue.unlock();
    if (!mine->stored) error = "the upload was not stored";
    return mine->stored;
}

// Group commit: the writer takes every upload waiting into one transaction, and each is
// answered once that is committed. One write to the log serves many, and the writer never
// waits to be woken while uploads queue up.
void SqliteRecordingStore::Writes() {
    std::vector<PendingPtr> batch;
    std::unique_lock queue(queueMutex_);
    for (;;) {
        if (queue_.empty() && !closing_) {
            // Under a stream of uploads the next comes within a moment: looked for without the
            // lock for a while before sleeping, it is taken at once and its thread wakes no one.
            queue.unlock();
            const auto until = std::chrono::steady_clock::now() + kWriterWatch;
            while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                Relax();
            queue.lock();
        }
        writerAsleep_ = true;
        queueWake_.wait(queue, [this] { return closing_ || !queue_.empty(); });
        writerAsleep_ = false;
        if (queue_.empty()) return;  // closing, and nothing left to store
        batch.swap(queue_);
        queued_.store(0, std::memory_order_relaxed);
        queue.unlock();
        std::string error;
        const bool stored = StoreBatch(batch, error);
        queue.lock();
        for (const PendingPtr& p : batch) {
            p->stored = stored;
            p->done = true;
        }
        // The writer wakes every upload of the batch itself, with the queue let go of so that
        // they answer at once and the next ones queue up meanwhile. Woken by the first of them
        // instead, the others would wait for that one to be scheduled before their own
        // wake-up even starts, which on a busy machine is the longest part of their wait. The
        // writer has the time to spare: under a stream it waits about half of it for uploads.
        queue.unlock();
        for (const PendingPtr& p : batch) p->doneSignal.notify_one();
        batch.clear();
        queue.lock();
    }
}

bool SqliteRecordingStore::StoreBatch(const std::vector<PendingPtr>& batch, std::string& error) {
    auto lock = db_.Lock();
    if (!Run(*begin_)) {
        error = begin_->Error();
        return false;
    }
    bool ok = true;
    for (const PendingPtr& p : batch) {
        const Recording& r = *p->recording;
        SqliteStatement& s = *insert_;
        // In place: the texts are tens of kilobytes, and their uploads wait for this anyway.
        s.Bind(1, static_cast<int64_t>(p->kind));
        if (!r.packedPosRot.empty())
            s.BindInPlace(2, kEmpty).BindBlobInPlace(3, r.packedPosRot);
        else if (p->packed)
            s.BindInPlace(2, kEmpty).BindBlobInPlace(3, *p->packed);
        else
            s.BindInPlace(2, r.posRot).BindNull(3);
        s.Bind(4, r.level).Bind(5, r.playerName).Bind(6, r.country).Bind(7, static_cast<int64_t>(r.samples));
        const int64_t id = s.Step() ? s.Int(0) : 0;
        ok = s.Run() && id > 0;
        if (!ok) error = s.Error();
        s.Reset();  // lets go of the bound texts
        if (!ok) break;
    }
    if (ok && !Run(*commit_)) {
        ok = false;
        error = commit_->Error();
    }
    if (!ok) {
        Run(*rollback_);
        return false;
    }
    ++commits_;
    return true;
}

bool SqliteRecordingStore::Recent(RecordingKind kind, int limit, std::vector<Recording>& out,
                                  std::string& error) {
    out.clear();
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare(
        "SELECT pos_rot, pos_rot_packed, level, player_name, country, samples FROM recordings WHERE kind = ? "
        "ORDER BY id DESC LIMIT ?");
    s.Bind(1, static_cast<int64_t>(kind)).Bind(2, static_cast<int64_t>(limit));
    while (s.Step()) {
        Recording r{s.Text(0), s.Text(2), s.Text(3), s.Text(4), static_cast<int>(s.Int(5))};
        // A damaged packed text is left out rather than served broken or holding up the rest.
        if (!s.IsNull(1) && !UnpackMotionText(s.Blob(1), r.posRot)) continue;
        out.push_back(std::move(r));
    }
    if (!s.Failed()) return true;
    error = s.Error();
    return false;
}

int SqliteRecordingStore::Count(RecordingKind kind) {
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare("SELECT COUNT(*) FROM recordings WHERE kind = ?");
    s.Bind(1, static_cast<int64_t>(kind));
    return s.Step() ? static_cast<int>(s.Int(0)) : -1;
}

bool SqliteRecordingStore::Ping() {
    auto lock = db_.Lock();
    return db_.IsOpen() && db_.Ping();
}

// What this store committed, counted exactly, and what any other process on the file may have:
// the size and time of the log, which every commit writes (folding it back into the file does
// not), read without a lock or a query. Another process's commit in the same tick of the file
// system's clock with the log at the same size goes unseen; the served file is rebuilt after
// resultsMaxAgeMs anyway.
int64_t SqliteRecordingStore::Version(RecordingKind) {
    uint64_t version = static_cast<uint64_t>(commits_.load());
    struct stat st {};
    if (stat(logPath_.c_str(), &st) == 0)
        for (const auto v : {static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
                             static_cast<uint64_t>(st.st_mtim.tv_nsec)})
            version = (version ^ v) * 0x100000001B3ull;            // FNV-1a's prime: mixes each in
    return static_cast<int64_t>(version & 0x7FFFFFFFFFFFFFFFull);  // never -1, which says "away"
}

// Counted in this process's memory: server processes sharing one file count apart.
std::unique_ptr<RequestLimiter> SqliteRecordingStore::Limiter(const std::string&, double perMinute,
                                                              double burst) {
    return std::make_unique<RateLimiter>(perMinute, burst);
}

}  // namespace ss::server
