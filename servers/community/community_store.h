#pragma once
// What the community service keeps: players (a unique name, the hash of the install secret that
// made the account), friend requests, friendships (both ways), administrator messages per player,
// the service-wide values (weather, opponent switch, start-up message) and contact messages.
// One small interface, so the storage behind it can change without the handlers noticing.
// Implementations are thread-safe: handlers call them from the server's worker threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/common/request_limiter.h"

namespace ss::server {

struct Player {
    int64_t id = 0;
    std::string name;
};

struct AdminMessage {
    int64_t id = 0;
    std::string text;
    int version = 0;
};

struct StartupMessage {
    std::string text;
    int version = 0;
    std::string link;
};

struct ContactMessage {
    int64_t id = 0;
    int64_t playerId = 0;
    std::string mail;
    std::string subject;
    int64_t createdUnix = 0;
};

class CommunityStore {
 public:
    virtual ~CommunityStore() = default;

    virtual bool Ready() = 0;
    // The per-address request limit that fits this storage: one budget for all instances on a
    // shared database.
    virtual std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                                    double burst) = 0;

    // ---- accounts ----
    enum class Claim { Created, Matched, Taken, Failed };
    // The account of this name: made with the secret hash when there is none (Created), found
    // when the hash is its own (Matched); Taken when it belongs to another install.
    virtual Claim ClaimName(const std::string& name, const std::string& secretHash, int64_t& id) = 0;
    // True when the account exists and its secret hash is this one.
    virtual bool Owns(int64_t id, const std::string& secretHash) = 0;
    virtual std::optional<Player> ById(int64_t id) = 0;
    virtual std::optional<Player> ByName(const std::string& name) = 0;

    // ---- lists, at most `limit` each ----
    virtual std::vector<Player> Friends(int64_t id, int limit) = 0;
    virtual std::vector<Player> RequestsReceived(int64_t id, int limit) = 0;
    virtual std::vector<Player> RequestsSent(int64_t id, int limit) = 0;
    virtual std::vector<Player> Latest(int limit) = 0;
    // Names containing the word, ASCII letters in any case; the word is matched as plain text.
    virtual std::vector<Player> Search(const std::string& word, int limit) = 0;

    // ---- friend actions ----
    enum class Action { Done, NoSuchPlayer, Self, AlreadyFriends, AlreadySent, NoRequest, TooMany, Failed };
    // A request from `from` to the player named `to`. When `to` has already asked `from`, the two
    // become friends at once (Done). `maxPending` caps the requests one player has out.
    virtual Action SendRequest(int64_t from, const std::string& to, int maxPending, int64_t& otherId) = 0;
    // The request from the player named `from` to `me`: accepted (friends both ways) or rejected;
    // either way it is gone afterwards. `maxFriends` caps each player's friend list.
    virtual Action Accept(int64_t me, const std::string& from, int maxFriends, int64_t& otherId) = 0;
    virtual Action Reject(int64_t me, const std::string& from, int64_t& otherId) = 0;

    // ---- messages and service-wide values ----
    virtual std::optional<AdminMessage> OpenAdminMessage(int64_t id) = 0;
    // Closes every open message of the player; how many were open.
    virtual int CloseAdminMessages(int64_t id) = 0;
    virtual bool AddAdminMessage(int64_t id, const std::string& text, int version) = 0;
    virtual std::optional<StartupMessage> Startup() = 0;
    virtual bool SetStartup(const std::optional<StartupMessage>& message) = 0;
    virtual int Value(const std::string& key, int fallback) = 0;  // "weather", "opponents"
    virtual bool SetValue(const std::string& key, int value) = 0;

    // ---- contact ----
    // The new message's id, 0 when it could not be stored.
    virtual int64_t AddContact(int64_t playerId, const std::string& mail, const std::string& subject) = 0;
    virtual std::vector<ContactMessage> Contacts(int limit) = 0;
};

}  // namespace ss::server
