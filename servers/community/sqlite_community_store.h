#pragma once
// The community store in one SQLite file (WAL, see SqliteDb): every statement prepared once at
// open and bound by position; changes go through one writing connection behind one lock (a change
// of several rows in one transaction), reads through a few reading connections side by side. The
// secret hash of an account never changes, so the ones checked once are kept in memory. The
// write-ahead log is folded back into the database by a thread of its own once a second, so the
// flush to disk that this takes never holds up a request. Contact messages arriving together are
// stored in one transaction. Other server processes may share the file: every change that
// depends on what is stored makes its checks inside its own BEGIN IMMEDIATE transaction, which
// waits (up to the busy time-out) while another process writes.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "servers/common/sqlite_db.h"
#include "servers/community/community_store.h"

namespace ss::server {

class SqliteCommunityStore : public CommunityStore {
 public:
    static constexpr const char* kFileName = "community.sqlite";
    static constexpr int kReaders = 16;

    SqliteCommunityStore();
    ~SqliteCommunityStore() override;

    // Opens (creating) dataDir/community.sqlite and its tables; false with the reason.
    bool Open(const std::string& dataDir, std::string& error);
    // The same for a file named outright (--db sqlite:PATH).
    bool OpenFile(const std::string& path, std::string& error);

    bool Ready() override;
    std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                            double burst) override;
    Claim ClaimName(const std::string& name, const std::string& secretHash, int64_t& id) override;
    bool Owns(int64_t id, const std::string& secretHash) override;
    std::optional<Player> ById(int64_t id) override;
    std::optional<Player> ByName(const std::string& name) override;
    std::vector<Player> Friends(int64_t id, int limit) override;
    std::vector<Player> RequestsReceived(int64_t id, int limit) override;
    std::vector<Player> RequestsSent(int64_t id, int limit) override;
    std::vector<Player> Latest(int limit) override;
    std::vector<Player> Search(const std::string& word, int limit) override;
    Action SendRequest(int64_t from, const std::string& to, int maxPending, int64_t& otherId) override;
    Action Accept(int64_t me, const std::string& from, int maxFriends, int64_t& otherId) override;
    Action Reject(int64_t me, const std::string& from, int64_t& otherId) override;
    std::optional<AdminMessage> OpenAdminMessage(int64_t id) override;
    int CloseAdminMessages(int64_t id) override;
    bool AddAdminMessage(int64_t id, const std::string& text, int version) override;
    std::optional<StartupMessage> Startup() override;
    bool SetStartup(const std::optional<StartupMessage>& message) override;
    int Value(const std::string& key, int fallback) override;
    bool SetValue(const std::string& key, int value) override;
    int64_t AddContact(int64_t playerId, const std::string& mail, const std::string& subject) override;
    std::vector<ContactMessage> Contacts(int limit) override;

 private:
    struct Statements;
    struct Connection {
        SqliteDb db;
        std::unique_ptr<Statements> st;
    };
    // A reading connection for as long as it lives; waits while all are out.
    class Reader {
     public:
        explicit Reader(SqliteCommunityStore& store);
        ~Reader();
        Statements& Get() { return *connection_->st; }

     private:
        SqliteCommunityStore& store_;
        Connection* connection_;
    };
    std::vector<Player> Players(SqliteStatement& s);
    std::optional<Player> ByNameIn(Statements& st, const std::string& name);
    bool Exists(SqliteStatement& s);

    SqliteDb db_;  // the writer
    std::unique_ptr<Statements> st_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::vector<Connection*> free_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    void Checkpoints();
    SqliteDb checkpointer_;
    std::thread checkpointThread_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    struct PendingContact {
        int64_t playerId;
        std::string mail, subject;
        int64_t id = 0;
        bool done = false;
    };
    std::mutex contactMutex_;
    std::condition_variable contactDone_;
    std::vector<PendingContact*> contactQueue_;
    bool committing_ = false;
    std::shared_mutex ownersMutex_;
    std::unordered_map<int64_t, std::string> owners_;  // account id -> secret hash
};

}  // namespace ss::server
