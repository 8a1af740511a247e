/*
 * Keeps players, friend requests, friendships, messages, named values and contact mail in SQLite
 * through statements prepared at open. Changes use st_ under the lock of db_; lookups borrow a
 * pooled connection through Reader and bind, step and reset that connection's own Statements.
 * Changes that span several steps run inside a Transaction, so an early return undoes them.
 * OpenFile has to succeed before data is read or written, because it fills both st_ and the pool
 * Reader waits on. AddContact puts a queue in front of the writer, and owners_ spares Owns a query
 * for an id it has already found.
 */
#include "servers/community/sqlite_community_store.h"

#include <chrono>

#include "servers/common/rate_limiter.h"
#include "servers/community/secret_hash.h"

namespace ss::server {

namespace {
// Run at each open, so everything is IF NOT EXISTS; a column added here does not reach a table
// that already exists. A request is one directed row, while a friendship is two rows, (a, b) and
// (b, a), so either side's friends are found by column a alone. The index on to_id serves lookups
// by receiver, which the primary key, led by from_id, cannot.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  secret_hash TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS friend_requests (
  from_id INTEGER NOT NULL REFERENCES players(id),
  to_id INTEGER NOT NULL REFERENCES players(id),
  created INTEGER NOT NULL,
  PRIMARY KEY (from_id, to_id));
CREATE INDEX IF NOT EXISTS friend_requests_to ON friend_requests (to_id);
CREATE TABLE IF NOT EXISTS friends (
  a INTEGER NOT NULL REFERENCES players(id),
  b INTEGER NOT NULL REFERENCES players(id),
  since INTEGER NOT NULL,
  PRIMARY KEY (a, b));
CREATE TABLE IF NOT EXISTS admin_messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL REFERENCES players(id),
  text TEXT NOT NULL,
  version INTEGER NOT NULL,
  closed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS admin_messages_player ON admin_messages (player_id, closed);
CREATE TABLE IF NOT EXISTS service_values (
  key TEXT PRIMARY KEY,
  int_value INTEGER,
  text_value TEXT);
CREATE TABLE IF NOT EXISTS contacts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL,
  mail TEXT NOT NULL,
  subject TEXT NOT NULL,
  created INTEGER NOT NULL);
)";

// Whole seconds of wall-clock time, so rows made within one second tie; the lists sorted by time
// break such ties by player id.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The word as a LIKE pattern that matches it as plain text anywhere in a name.
std::string ContainsPattern(const std::string& word) {
    // The search statement names the backslash as its ESCAPE character, so the two must change
    // together. The word a_b becomes %a\_b% and finds only a real underscore; an empty word
    // becomes %% and matches any name.
    std::string p = "%";
    for (char c : word) {
        // The backslash is escaped as well, or one typed by the user would swallow the meaning of
        // the character after it.
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}
}  // namespace

// One full set of prepared statements for one connection. A prepared statement belongs to the
// connection that made it, so the writer and each reader hold their own set, and a set must be
// gone before its connection closes.
struct SqliteCommunityStore::Statements {
    // The order of the question marks is the contract with the callers, which bind by number, and
    // the order of the selected columns is what they read back, counted from 0. Changing either
    // means changing each use.
    explicit Statements(SqliteDb& db)
        : ping(db.Prepare("SELECT 1")),
          insertPlayer(db.Prepare("INSERT INTO players (name, secret_hash, created) VALUES (?, ?, ?)")),
          playerByName(db.Prepare("SELECT id, name, secret_hash FROM players WHERE name = ?")),
          playerById(db.Prepare("SELECT id, name, secret_hash FROM players WHERE id = ?")),
          friends(db.Prepare("SELECT p.id, p.name FROM friends f JOIN players p ON p.id = f.b "
                             "WHERE f.a = ? ORDER BY f.since, p.id LIMIT ?")),
          received(db.Prepare("SELECT p.id, p.name FROM friend_requests r JOIN players p ON p.id = r.from_id "
                              "WHERE r.to_id = ? ORDER BY r.created, p.id LIMIT ?")),
          sent(db.Prepare("SELECT p.id, p.name FROM friend_requests r JOIN players p ON p.id = r.to_id "
                          "WHERE r.from_id = ? ORDER BY r.created, p.id LIMIT ?")),
          latest(db.Prepare("SELECT id, name FROM players ORDER BY id DESC LIMIT ?")),
          search(
              db.Prepare("SELECT id, name FROM players WHERE name LIKE ? ESCAPE '\\' ORDER BY id LIMIT ?")),
          isFriend(db.Prepare("SELECT 1 FROM friends WHERE a = ? AND b = ?")),
          hasRequest(db.Prepare("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?")),
          pendingOut(db.Prepare("SELECT COUNT(*) FROM friend_requests WHERE from_id = ?")),
          friendCount(db.Prepare("SELECT COUNT(*) FROM friends WHERE a = ?")),
          insertRequest(db.Prepare("INSERT INTO friend_requests (from_id, to_id, created) VALUES (?, ?, ?)")),
          deleteRequest(db.Prepare("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?")),
          insertFriend(db.Prepare("INSERT OR IGNORE INTO friends (a, b, since) VALUES (?, ?, ?)")),
          openMessage(
              db.Prepare("SELECT id, text, version FROM admin_messages WHERE player_id = ? AND closed = 0 "
                         "ORDER BY id DESC LIMIT 1")),
          closeMessages(db.Prepare(
              "UPDATE admin_messages SET closed = 1 WHERE player_id = ? AND closed = 0 RETURNING id")),
          insertMessage(db.Prepare("INSERT INTO admin_messages (player_id, text, version) VALUES (?, ?, ?)")),
          getValue(db.Prepare("SELECT int_value, text_value FROM service_values WHERE key = ?")),
          setValue(db.Prepare(
              "INSERT OR REPLACE INTO service_values (key, int_value, text_value) VALUES (?, ?, ?)")),
          deleteValue(db.Prepare("DELETE FROM service_values WHERE key = ?")),
          insertContact(db.Prepare(
              "INSERT INTO contacts (player_id, mail, subject, created) VALUES (?, ?, ?, ?) RETURNING id")),
          contacts(db.Prepare(
              "SELECT id, player_id, mail, subject, created FROM contacts ORDER BY id DESC LIMIT ?")),
          begin(db.Prepare("BEGIN IMMEDIATE")),
          commit(db.Prepare("COMMIT")),
          rollback(db.Prepare("ROLLBACK")) {}

    // A statement that failed to prepare is noticed only through this list, so a new member has to
    // be added here as well as to the constructor.
    bool AllValid() const {
        for (const SqliteStatement* s :
             {&ping,          &insertPlayer,  &playerByName,  &playerById,   &friends,       &received,
              &sent,          &latest,        &search,        &isFriend,     &hasRequest,    &pendingOut,
              &friendCount,   &insertRequest, &deleteRequest, &insertFriend, &openMessage,   &closeMessages,
              &insertMessage, &getValue,      &setValue,      &deleteValue,  &insertContact, &contacts,
              &begin,         &commit,        &rollback})
            if (!s->Valid()) return false;
        return true;
    }

    SqliteStatement ping, insertPlayer, playerByName, playerById, friends, received, sent, latest, search,
        isFriend, hasRequest, pendingOut, friendCount, insertRequest, deleteRequest, insertFriend,
        openMessage, closeMessages, insertMessage, getValue, setValue, deleteValue, insertContact, contacts,
        begin, commit, rollback;
};

namespace {
// Runs a statement that returns no rows, from a fresh start.
bool Run(SqliteStatement& s) {
    // The result is taken before the Reset, and the Reset happens on failure too. Callers rely on
    // this to bind the same statement again at once, as when the second row of a friendship is
    // inserted.
    const bool ok = s.Run();
    s.Reset();
    return ok;
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
    // Takes the write lock at once through BEGIN IMMEDIATE, so what is read afterwards cannot be
    // changed by another process before the commit. The caller must hold the writer's lock first
    // and declare it before this object, so that the rollback in the destructor still runs under
    // it.
    Transaction(SqliteStatement& begin, SqliteStatement& commit, SqliteStatement& rollback)
        : commit_(commit), rollback_(rollback) {
        begin.Reset();
        open_ = Run(begin);
    }
    // Any return without Commit ends here, which is why the store's methods can leave in the
    // middle of a change without cleaning up.
    ~Transaction() {
        if (open_) Run(rollback_);
    }
    bool Open() const { return open_; }
    bool Commit() {
        if (!open_) return false;
        // Cleared before the commit runs so that the destructor does not roll back a second time.
        // A failed commit is rolled back here at once, since a transaction left open would make
        // the next BEGIN fail.
        open_ = false;
        if (Run(commit_)) return true;
        Run(rollback_);
        return false;
    }

 private:
    SqliteStatement& commit_;
    SqliteStatement& rollback_;
    bool open_ = false;
};
}  // namespace

// Defined here and not in the header because Statements is complete only in this file, and the
// unique_ptr members need that to destroy it.
SqliteCommunityStore::SqliteCommunityStore() = default;
SqliteCommunityStore::~SqliteCommunityStore() {
    {
        std::lock_guard lock(stopMutex_);
        // Set under the mutex so the checkpoint thread cannot test the flag and then miss the
        // signal.
        stopping_ = true;
    }
    stopSignal_.notify_all();
    // The thread uses checkpointer_ and the stop members, so it must end before they are
    // destroyed. It is not joinable when the open failed before starting it.
    if (checkpointThread_.joinable()) checkpointThread_.join();
    st_.reset();  // statements go before their connection
    for (auto& r : readers_) r->st.reset();
}

bool SqliteCommunityStore::Open(const std::string& dataDir, std::string& error) {
    // An empty directory means the current one, giving ./community.sqlite, and keeps back() below
    // from being called on an empty string. Both data and data/ give data/community.sqlite.
    std::string dir = dataDir.empty() ? "." : dataDir;
    if (dir.back() != '/') dir += '/';
    return OpenFile(dir + kFileName, error);
}

bool SqliteCommunityStore::OpenFile(const std::string& path, std::string& error) {
    if (!db_.Open(path, error)) return false;
    // Two server processes (or the admin command) starting on one file make the tables once.
    if (!db_.Exec("BEGIN IMMEDIATE", &error)) return false;
    if (!db_.Exec(kSchema, &error) || !db_.Exec("COMMIT", &error)) {
        // Leaves no half-made schema and frees the write lock; error keeps the reason of the step
        // that failed.
        db_.Exec("ROLLBACK");
        return false;
    }
    // Only after the commit of the schema: preparing a statement fails if its tables do not exist
    // yet.
    st_ = std::make_unique<Statements>(db_);
    if (!st_->AllValid()) {
        error = "cannot prepare the community statements: " + db_.LastError();
        st_.reset();
        return false;
    }
    // The writer never checkpoints itself: that would flush to disk inside a request.
    if (!db_.Exec("PRAGMA wal_autocheckpoint=0", &error)) return false;
    // A connection of its own, so the slow part of a checkpoint does not hold the lock of db_.
    if (!checkpointer_.Open(path, error)) return false;
    checkpointThread_ = std::thread([this] { Checkpoints(); });
    // Readers of their own: WAL lets them read side by side while the writer writes.
    for (int i = 0; i < kReaders; ++i) {
        // Held by pointer so that a Connection keeps its address while readers_ grows; free_
        // stores plain pointers to them and owns nothing.
        auto r = std::make_unique<Connection>();
        if (!r->db.Open(path, error)) return false;
        r->st = std::make_unique<Statements>(r->db);
        if (!r->st->AllValid()) {
            error = "cannot prepare the community statements: " + r->db.LastError();
            return false;
        }
        free_.push_back(r.get());
        readers_.push_back(std::move(r));
    }
    return true;
}

void SqliteCommunityStore::Checkpoints() {
    std::unique_lock lock(stopMutex_);
    // Wakes after a second with the flag unset and does a pass, or at once when stopping. The flag
    // is also tested before waiting, so a stop that arrives during a pass is seen straight away.
    while (!stopSignal_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
        // Released during the checkpoint so the destructor can set stopping_ without waiting for
        // the disk.
        lock.unlock();
        // Passive: copies what it can without waiting for the writer or the readers.
        checkpointer_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
        lock.lock();
    }
    // A last pass on the way out for what was written since the previous one.
    checkpointer_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

// Blocks without a time limit until a connection is free, so a method that holds a Reader should
// not build a second one: with all connections held that way, none would come back.
SqliteCommunityStore::Reader::Reader(SqliteCommunityStore& store) : store_(store) {
    std::unique_lock lock(store_.poolMutex_);
    store_.poolFree_.wait(lock, [&] { return !store_.free_.empty(); });
    connection_ = store_.free_.back();
    store_.free_.pop_back();
}

SqliteCommunityStore::Reader::~Reader() {
    {
        // Callers leave their statements reset before this point. An unfinished SELECT would keep
        // its read snapshot open and hold back the checkpoints.
        std::lock_guard lock(store_.poolMutex_);
        store_.free_.push_back(connection_);
    }
    store_.poolFree_.notify_one();
}

// Counted in this process's memory: server processes sharing one file count apart.
std::unique_ptr<RequestLimiter> SqliteCommunityStore::Limiter(const std::string&, double perMinute,
                                                              double burst) {
    // Each call makes a fresh limiter with its own counts; the scope plays no part here.
    return std::make_unique<RateLimiter>(perMinute, burst);
}

bool SqliteCommunityStore::Ready() {
    if (!st_) return false;
    auto lock = db_.Lock();
    // Goes through the writer, so the answer waits behind a change in progress. Before a
    // successful open there is no st_, and the answer is false.
    st_->ping.Reset();
    const bool ok = st_->ping.Step();
    st_->ping.Reset();
    return ok;
}

// The caller has bound the values already. Resetting at once matters because the same statement
// may be bound again for the opposite direction.
bool SqliteCommunityStore::Exists(SqliteStatement& s) {
    const bool row = s.Step();
    s.Reset();
    return row;
}

// Expects a bound statement whose first two columns are id and name. It is reset after the last
// row so that it can be used again and holds no snapshot.
std::vector<Player> SqliteCommunityStore::Players(SqliteStatement& s) {
    std::vector<Player> out;
    while (s.Step()) out.push_back(Player{s.Int(0), s.Text(1)});
    s.Reset();
    return out;
}

// Works on whichever set it is given: a reader's, or the writer's while its lock is held, where it
// also sees rows of the open transaction. Names compare exactly, so Ann and ann are two players.
std::optional<Player> SqliteCommunityStore::ByNameIn(Statements& st, const std::string& name) {
    SqliteStatement& s = st.playerByName;
    s.Reset();
    s.Bind(1, name);
    std::optional<Player> p;
    if (s.Step()) p = Player{s.Int(0), s.Text(1)};
    s.Reset();
    return p;
}

// Signs in or registers in one step: a free name is added (Created), a known name with the same
// hash is the same owner (Matched), and one with another hash is Taken. Note that id is filled for
// Taken too, so callers must go by the result and not by id.
CommunityStore::Claim SqliteCommunityStore::ClaimName(const std::string& name, const std::string& secretHash,
                                                      int64_t& id) {
    auto lock = db_.Lock();
    // Another server process may claim the same name on this file at once: look and add in one
    // write transaction.
    Transaction tx(st_->begin, st_->commit, st_->rollback);
    if (!tx.Open()) return Claim::Failed;
    SqliteStatement& find = st_->playerByName;
    find.Reset();
    find.Bind(1, name);
    if (find.Step()) {
        id = find.Int(0);
        // Compared before the Reset, while the row is still current. Returning from here rolls
        // back a transaction that changed nothing.
        const bool mine = SecretHash::Same(find.Text(2), secretHash);
        find.Reset();
        return mine ? Claim::Matched : Claim::Taken;
    }
    find.Reset();
    SqliteStatement& add = st_->insertPlayer;
    add.Reset();
    add.Bind(1, name).Bind(2, secretHash).Bind(3, Now());
    if (!Run(add)) return Claim::Failed;
    // Reads the new row back on the same connection, which sees it before the commit, to learn the
    // id SQLite gave it.
    const std::optional<Player> made = ByNameIn(*st_, name);
    if (!made) return Claim::Failed;
    id = made->id;
    return tx.Commit() ? Claim::Created : Claim::Failed;
}

bool SqliteCommunityStore::Owns(int64_t id, const std::string& secretHash) {
    {
        // Many requests can check at once under the shared lock, and it is released before the
        // query so a slow read does not hold up the others.
        std::shared_lock lock(ownersMutex_);
        if (auto it = owners_.find(id); it != owners_.end()) return SecretHash::Same(it->second, secretHash);
    }
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.playerById;
    s.Reset();
    s.Bind(1, id);
    std::string stored;
    if (s.Step()) stored = s.Text(2);
    s.Reset();
    // An unknown id is not remembered, so a player created later is found on the next call.
    if (stored.empty()) return false;
    {
        std::unique_lock lock(ownersMutex_);
        // Two threads may both miss and both store here; they write the same text, so the order
        // does not matter. Nothing in this class changes a stored hash, and a change that did
        // would have to drop the entry.
        owners_[id] = stored;
    }
    return SecretHash::Same(stored, secretHash);
}

std::optional<Player> SqliteCommunityStore::ById(int64_t id) {
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.playerById;
    s.Reset();
    s.Bind(1, id);
    std::optional<Player> p;
    if (s.Step()) p = Player{s.Int(0), s.Text(1)};
    s.Reset();
    return p;
}

std::optional<Player> SqliteCommunityStore::ByName(const std::string& name) {
    Reader reader(*this);
    Statements& st = reader.Get();
    return ByNameIn(st, name);
}

std::vector<Player> SqliteCommunityStore::Friends(int64_t id, int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    st.friends.Reset();
    // Oldest friendship first. SQLite takes a negative limit as no limit, so the caller chooses a
    // sensible number.
    st.friends.Bind(1, id).Bind(2, int64_t{limit});
    return Players(st.friends);
}

std::vector<Player> SqliteCommunityStore::RequestsReceived(int64_t id, int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    st.received.Reset();
    st.received.Bind(1, id).Bind(2, int64_t{limit});
    return Players(st.received);
}

std::vector<Player> SqliteCommunityStore::RequestsSent(int64_t id, int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    st.sent.Reset();
    st.sent.Bind(1, id).Bind(2, int64_t{limit});
    return Players(st.sent);
}

std::vector<Player> SqliteCommunityStore::Latest(int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    st.latest.Reset();
    st.latest.Bind(1, int64_t{limit});
    return Players(st.latest);
}

std::vector<Player> SqliteCommunityStore::Search(const std::string& word, int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    st.search.Reset();
    // LIKE ignores case for ASCII letters, so unlike ByName this finds Ann for the word ann.
    st.search.Bind(1, ContainsPattern(word)).Bind(2, int64_t{limit});
    return Players(st.search);
}

// Leaves either a pending request or, when the other player had already asked, a friendship.
// otherId is set as soon as the name is found, also for refusals such as Self or AlreadySent, and
// is left alone for NoSuchPlayer.
CommunityStore::Action SqliteCommunityStore::SendRequest(int64_t from, const std::string& to, int maxPending,
                                                         int64_t& otherId) {
    auto lock = db_.Lock();
    // Looked up before the transaction, which is enough because no statement here renames or
    // deletes a player.
    const std::optional<Player> other = ByNameIn(*st_, to);
    if (!other) return Action::NoSuchPlayer;
    otherId = other->id;
    if (other->id == from) return Action::Self;
    Statements& s = *st_;
    // The checks go inside the write transaction: another server process on this file may act
    // on the same pair at the same moment.
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Open()) return Action::Failed;
    s.isFriend.Reset();
    s.isFriend.Bind(1, from).Bind(2, other->id);
    if (Exists(s.isFriend)) return Action::AlreadyFriends;
    s.hasRequest.Reset();
    s.hasRequest.Bind(1, from).Bind(2, other->id);
    if (Exists(s.hasRequest)) return Action::AlreadySent;
    // They asked first: asking back is saying yes.
    s.hasRequest.Reset();
    s.hasRequest.Bind(1, other->id).Bind(2, from);
    if (Exists(s.hasRequest)) {
        const int64_t now = Now();
        // The request goes and both rows of the friendship come in the same transaction. For
        // players 3 and 7 that is (3, 7) and (7, 3) with one shared time; with only one of them,
        // one player would see a friend who does not see them.
        s.deleteRequest.Reset();
        s.deleteRequest.Bind(1, other->id).Bind(2, from);
        s.insertFriend.Reset();
        s.insertFriend.Bind(1, from).Bind(2, other->id).Bind(3, now);
        if (!Run(s.deleteRequest) || !Run(s.insertFriend)) return Action::Failed;
        s.insertFriend.Bind(1, other->id).Bind(2, from).Bind(3, now);
        if (!Run(s.insertFriend)) return Action::Failed;
        return tx.Commit() ? Action::Done : Action::Failed;
    }
    s.pendingOut.Reset();
    s.pendingOut.Bind(1, from);
    const int64_t pending = s.pendingOut.Step() ? s.pendingOut.Int(0) : 0;
    s.pendingOut.Reset();
    // Counts requests this player has sent that are still unanswered. With maxPending 20, the
    // twentieth passes at a count of 19 and the next is refused.
    if (pending >= maxPending) return Action::TooMany;
    s.insertRequest.Reset();
    s.insertRequest.Bind(1, from).Bind(2, other->id).Bind(3, Now());
    if (!Run(s.insertRequest)) return Action::Failed;
    return tx.Commit() ? Action::Done : Action::Failed;
}

// Turns a request from the named player to me into a friendship. The request must exist inside the
// transaction, so of two accepts racing for it the later one gets NoRequest.
CommunityStore::Action SqliteCommunityStore::Accept(int64_t me, const std::string& from, int maxFriends,
                                                    int64_t& otherId) {
    auto lock = db_.Lock();
    const std::optional<Player> other = ByNameIn(*st_, from);
    if (!other) return Action::NoSuchPlayer;
    otherId = other->id;
    Statements& s = *st_;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Open()) return Action::Failed;
    s.hasRequest.Reset();
    s.hasRequest.Bind(1, other->id).Bind(2, me);
    if (!Exists(s.hasRequest)) return Action::NoRequest;
    // Both sides gain a friend, so both must have room. With maxFriends 100, a player at 99 still
    // fits, while one at 100 on either side gives TooMany and leaves the request in place.
    for (int64_t who : {me, other->id}) {
        s.friendCount.Reset();
        s.friendCount.Bind(1, who);
        const int64_t count = s.friendCount.Step() ? s.friendCount.Int(0) : 0;
        s.friendCount.Reset();
        if (count >= maxFriends) return Action::TooMany;
    }
    const int64_t now = Now();
    s.deleteRequest.Reset();
    s.deleteRequest.Bind(1, other->id).Bind(2, me);
    if (!Run(s.deleteRequest)) return Action::Failed;
    // A request the other way goes too: they are friends now.
    s.deleteRequest.Bind(1, me).Bind(2, other->id);
    if (!Run(s.deleteRequest)) return Action::Failed;
    s.insertFriend.Bind(1, me).Bind(2, other->id).Bind(3, now);
    if (!Run(s.insertFriend)) return Action::Failed;
    s.insertFriend.Bind(1, other->id).Bind(2, me).Bind(3, now);
    if (!Run(s.insertFriend)) return Action::Failed;
    return tx.Commit() ? Action::Done : Action::Failed;
}

CommunityStore::Action SqliteCommunityStore::Reject(int64_t me, const std::string& from, int64_t& otherId) {
    auto lock = db_.Lock();
    const std::optional<Player> other = ByNameIn(*st_, from);
    if (!other) return Action::NoSuchPlayer;
    otherId = other->id;
    Statements& s = *st_;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Open()) return Action::Failed;
    s.hasRequest.Reset();
    s.hasRequest.Bind(1, other->id).Bind(2, me);
    if (!Exists(s.hasRequest)) return Action::NoRequest;
    s.deleteRequest.Reset();
    s.deleteRequest.Bind(1, other->id).Bind(2, me);
    if (!Run(s.deleteRequest)) return Action::Failed;
    return tx.Commit() ? Action::Done : Action::Failed;
}

// Several messages may be open for one player; this gives the newest by id, and CloseAdminMessages
// closes them all together.
std::optional<AdminMessage> SqliteCommunityStore::OpenAdminMessage(int64_t id) {
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.openMessage;
    s.Reset();
    s.Bind(1, id);
    std::optional<AdminMessage> m;
    if (s.Step()) m = AdminMessage{s.Int(0), s.Text(1), static_cast<int>(s.Int(2))};
    s.Reset();
    return m;
}

int SqliteCommunityStore::CloseAdminMessages(int64_t id) {
    auto lock = db_.Lock();
    SqliteStatement& s = st_->closeMessages;
    s.Reset();
    s.Bind(1, id);
    // The UPDATE returns one row for each message it closes, so counting rows gives the total:
    // three open messages give 3, and a second call gives 0.
    int closed = 0;
    while (s.Step()) ++closed;
    s.Reset();
    return closed;
}

bool SqliteCommunityStore::AddAdminMessage(int64_t id, const std::string& text, int version) {
    auto lock = db_.Lock();
    SqliteStatement& s = st_->insertMessage;
    s.Reset();
    s.Bind(1, id).Bind(2, text).Bind(3, int64_t{version});
    // A single INSERT is a transaction by itself, so no Transaction is needed.
    return Run(s);
}

std::optional<StartupMessage> SqliteCommunityStore::Startup() {
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.getValue;
    StartupMessage m;
    const char* keys[] = {"startup_text", "startup_version", "startup_link"};
    for (int i = 0; i < 3; ++i) {
        s.Reset();
        s.Bind(1, std::string(keys[i]));
        const bool row = s.Step();
        // The text row decides whether there is a message at all. A missing version or link only
        // leaves that field at its default.
        if (!row && i == 0) {
            s.Reset();
            return std::nullopt;
        }
        // Text lives in column 1 and numbers in column 0 of the same row, matching what SetStartup
        // binds as parameters 3 and 2.
        if (row && i == 0) m.text = s.Text(1);
        if (row && i == 1) m.version = static_cast<int>(s.Int(0));
        if (row && i == 2) m.link = s.Text(1);
        s.Reset();
    }
    return m;
}

bool SqliteCommunityStore::SetStartup(const std::optional<StartupMessage>& message) {
    auto lock = db_.Lock();
    Statements& s = *st_;
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Open()) return false;
    // No message means removing all three rows, after which Startup returns nothing. In both
    // branches the three keys change in one transaction.
    if (!message) {
        for (const char* key : {"startup_text", "startup_version", "startup_link"}) {
            s.deleteValue.Reset();
            s.deleteValue.Bind(1, std::string(key));
            if (!Run(s.deleteValue)) return false;
        }
        return tx.Commit();
    }
    s.setValue.Reset();
    s.setValue.Bind(1, std::string("startup_text")).Bind(3, message->text);
    if (!Run(s.setValue)) return false;
    s.setValue.Bind(1, std::string("startup_version")).Bind(2, int64_t{message->version});
    if (!Run(s.setValue)) return false;
    s.setValue.Bind(1, std::string("startup_link")).Bind(3, message->link);
    if (!Run(s.setValue)) return false;
    return tx.Commit();
}

// The fallback is used when there is no row for the key. The table is shared with the startup
// message, so the startup_ keys are not free for other values.
int SqliteCommunityStore::Value(const std::string& key, int fallback) {
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.getValue;
    s.Reset();
    s.Bind(1, key);
    const int v = s.Step() ? static_cast<int>(s.Int(0)) : fallback;
    s.Reset();
    return v;
}

bool SqliteCommunityStore::SetValue(const std::string& key, int value) {
    auto lock = db_.Lock();
    SqliteStatement& s = st_->setValue;
    s.Reset();
    s.Bind(1, key).Bind(2, int64_t{value});
    return Run(s);
}

int64_t SqliteCommunityStore::AddContact(int64_t playerId, const std::string& mail,
                                         const std::string& subject) {
    // Group commit: whoever finds no commit running takes every message waiting, its own among
    // them, into one transaction; the others wait for theirs. One flush to the log serves many.
    PendingContact mine{playerId, mail, subject};
    // mine lives on this thread's stack and the queue holds a pointer to it. That holds because
    // the loop does not end before done is set, and the committing thread does not touch the batch
    // after it lets go of the mutex.
    std::unique_lock queue(contactMutex_);
    contactQueue_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            contactDone_.wait(queue);
            continue;
        }
        // If committing_ is false and mine is not done, mine must still be in the queue, so the
        // batch taken below contains it. Say A commits alone while B and C arrive: one of those
        // two then commits both.
        committing_ = true;
        std::vector<PendingContact*> batch;
        batch.swap(contactQueue_);
        // New messages can queue up while this batch is written, and contactMutex_ is not held
        // while waiting for the writer's lock.
        queue.unlock();
        {
            auto lock = db_.Lock();
            Statements& st = *st_;
            Transaction tx(st.begin, st.commit, st.rollback);
            bool ok = tx.Open();
            for (PendingContact* c : batch) {
                if (!ok) break;
                SqliteStatement& s = st.insertContact;
                s.Reset();
                s.Bind(1, c->playerId).Bind(2, c->mail).Bind(3, c->subject).Bind(4, Now());
                // 0 can stand for failure because ids given by AUTOINCREMENT start at 1. The row
                // is read first, then the statement is stepped to its end so that the insert is
                // finished.
                c->id = s.Step() ? s.Int(0) : 0;
                while (s.Step()) {
                }
                ok = !s.Failed() && c->id != 0;
                s.Reset();
            }
            // The batch stands or falls together: one failed insert or commit undoes the others,
            // so ids already handed out are set back to 0 for each caller in it.
            if (!ok || !tx.Commit())
                for (PendingContact* c : batch) c->id = 0;
        }
        queue.lock();
        // done and committing_ change under one hold of the mutex, so a woken thread sees either
        // its result or a free turn to commit.
        for (PendingContact* c : batch) c->done = true;
        committing_ = false;
        contactDone_.notify_all();
    }
    return mine.id;
}

// Newest first, by id.
std::vector<ContactMessage> SqliteCommunityStore::Contacts(int limit) {
    Reader reader(*this);
    Statements& st = reader.Get();
    SqliteStatement& s = st.contacts;
    s.Reset();
    s.Bind(1, int64_t{limit});
    std::vector<ContactMessage> out;
    while (s.Step()) out.push_back(ContactMessage{s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Int(4)});
    s.Reset();
    return out;
}

}  // namespace ss::server
