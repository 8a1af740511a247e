#pragma once
// The community store in PostgreSQL, for several service instances on one database. Same rules as
// the SQLite store; what one lock over one file gave there comes here from row locks: a friend
// action locks the two players' rows (in id order, so two actions never wait on each other in a
// circle) for the length of its transaction, so each action is applied exactly once even when
// the two players act at the same moment through different instances, and the caps on pending
// requests and friends hold. Statements are prepared once on each pooled connection.
#include <functional>
#include <string>

#include "servers/common/pg_database.h"
#include "servers/community/community_store.h"

namespace ss::server {

class PgCommunityStore : public CommunityStore {
 public:
    // Connects (waiting for a database that is still coming up) and migrates; false with the
    // reason.
    bool Open(const std::string& url, const PgDatabase::Settings& settings, std::string& error);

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

    PgDatabase& Database() { return db_; }

 private:
    std::vector<Player> Players(const PgStatement& statement, std::initializer_list<PgParam> params);
    std::optional<Player> OnePlayer(const PgStatement& statement, const PgParam& key);
    // Runs a friend action in one transaction: `body` sees the other player's id, found by name
    // and locked with `me`, and decides the outcome.
    Action FriendAction(int64_t me, const std::string& otherName, int64_t& otherId,
                        const std::function<Action(PgConnection&, int64_t other)>& body);

    PgDatabase db_;
};

}  // namespace ss::server
