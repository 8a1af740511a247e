/*
 * Runs the store's operations as named SQL statements on connections from the pool in db_. Lookups
 * go through RunPgRead; changes go through RunPgTransaction, whose result decides whether the
 * outcome worked out in the callback is reported or replaced by a failure value. The three friend
 * actions share FriendAction, which finds the other player, locks both rows and then runs the
 * action's own checks and writes. Open comes first, because it connects db_ and applies the
 * migrations that create the tables used here.
 */
#include "servers/community/pg_community_store.h"

#include "servers/common/pg_rate_limiter.h"
#include "servers/common/pg_transaction.h"
#include "servers/community/secret_hash.h"

namespace ss::server {

namespace {

// Append only: a migration once released is never edited, the next change is the next number.
const PgMigration kMigrations[] = {
    {1,
     "CREATE TABLE players ("
     " id bigserial PRIMARY KEY,"
     " name text NOT NULL UNIQUE,"
     " secret_hash text NOT NULL,"
     " created bigint NOT NULL);"
     "CREATE TABLE friend_requests ("
     " from_id bigint NOT NULL REFERENCES players (id),"
     " to_id bigint NOT NULL REFERENCES players (id),"
     " created bigint NOT NULL,"
     " PRIMARY KEY (from_id, to_id));"
     "CREATE INDEX friend_requests_to ON friend_requests (to_id);"
     "CREATE TABLE friends ("
     " a bigint NOT NULL REFERENCES players (id),"
     " b bigint NOT NULL REFERENCES players (id),"
     " since bigint NOT NULL,"
     " PRIMARY KEY (a, b));"
     "CREATE TABLE admin_messages ("
     " id bigserial PRIMARY KEY,"
     " player_id bigint NOT NULL REFERENCES players (id),"
     " text text NOT NULL,"
     " version integer NOT NULL,"
     " closed boolean NOT NULL DEFAULT false);"
     "CREATE INDEX admin_messages_player ON admin_messages (player_id, closed);"
     "CREATE TABLE service_values ("
     " key text PRIMARY KEY,"
     " int_value integer,"
     " text_value text);"
     "CREATE TABLE contacts ("
     " id bigserial PRIMARY KEY,"
     " player_id bigint NOT NULL,"
     " mail text NOT NULL,"
     " subject text NOT NULL,"
     " created bigint NOT NULL)"},
};

// Seconds since 1970 on the database's clock, the one clock every instance shares.
#define SS_NOW "extract(epoch FROM now())::bigint"
// ASCII letters folded to lower case and nothing else, whatever the database's locale: the
// search matches names the way the SQLite store does.
#define SS_FOLD(x) "translate(" x ", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')"

// No row comes back when the name already exists, which is how ClaimName tells a lost race from a
// new account.
constexpr PgStatement kInsertPlayer{"community_insert_player",
                                    "INSERT INTO players (name, secret_hash, created) VALUES ($1, $2, " SS_NOW
                                    ") ON CONFLICT (name) DO NOTHING RETURNING id"};
// This and the next statement return the same three columns in the same order: OnePlayer reads
// columns 0 and 1 of either, and the secret checks read column 2.
constexpr PgStatement kPlayerByName{"community_player_by_name",
                                    "SELECT id, name, secret_hash FROM players WHERE name = $1"};
constexpr PgStatement kPlayerById{"community_player_by_id",
                                  "SELECT id, name, secret_hash FROM players WHERE id = $1"};
// A friendship is stored as two rows, one per direction, so filtering on a alone finds the whole
// list. The id breaks ties between friendships made in the same second.
constexpr PgStatement kFriends{"community_friends",
                               "SELECT p.id, p.name FROM friends f JOIN players p ON p.id = f.b"
                               " WHERE f.a = $1 ORDER BY f.since, p.id LIMIT $2"};
constexpr PgStatement kReceived{
    "community_received",
    "SELECT p.id, p.name FROM friend_requests r JOIN players p ON p.id = r.from_id"
    " WHERE r.to_id = $1 ORDER BY r.created, p.id LIMIT $2"};
constexpr PgStatement kSent{"community_sent",
                            "SELECT p.id, p.name FROM friend_requests r JOIN players p ON p.id = r.to_id"
                            " WHERE r.from_id = $1 ORDER BY r.created, p.id LIMIT $2"};
constexpr PgStatement kLatest{"community_latest", "SELECT id, name FROM players ORDER BY id DESC LIMIT $1"};
// Both sides are folded, so "ANN" finds "Joanna". Folding changes letters only, which leaves the
// escapes from ContainsPattern intact.
constexpr PgStatement kSearch{"community_search",
                              "SELECT id, name FROM players WHERE " SS_FOLD("name") " LIKE " SS_FOLD(
                                  "$1") " ESCAPE '\\' ORDER BY id LIMIT $2"};
// Both players of an action, locked in id order.
constexpr PgStatement kLockPair{"community_lock_pair",
                                "SELECT id FROM players WHERE id IN ($1, $2) ORDER BY id FOR UPDATE"};
constexpr PgStatement kIsFriend{"community_is_friend", "SELECT 1 FROM friends WHERE a = $1 AND b = $2"};
constexpr PgStatement kHasRequest{"community_has_request",
                                  "SELECT 1 FROM friend_requests WHERE from_id = $1 AND to_id = $2"};
// Counts unanswered requests, since accepting or rejecting one deletes its row.
constexpr PgStatement kPendingOut{"community_pending_out",
                                  "SELECT count(*) FROM friend_requests WHERE from_id = $1"};
constexpr PgStatement kFriendCount{"community_friend_count", "SELECT count(*) FROM friends WHERE a = $1"};
// There is no conflict clause: a second row for the same pair would break the primary key, so
// SendRequest looks for one first while it holds the row locks.
constexpr PgStatement kInsertRequest{
    "community_insert_request",
    "INSERT INTO friend_requests (from_id, to_id, created) VALUES ($1, $2, " SS_NOW ")"};
constexpr PgStatement kDeleteRequest{"community_delete_request",
                                     "DELETE FROM friend_requests WHERE from_id = $1 AND to_id = $2"};
// Writes both directions at once: ids 3 and 8 give the rows (3, 8) and (8, 3). now() is fixed for
// a transaction, so both carry the same time.
constexpr PgStatement kInsertFriends{"community_insert_friends",
                                     "INSERT INTO friends (a, b, since) VALUES ($1, $2, " SS_NOW
                                     "), ($2, $1, " SS_NOW ") ON CONFLICT DO NOTHING"};
// Of several open messages the one with the highest id is returned.
constexpr PgStatement kOpenMessage{"community_open_message",
                                   "SELECT id, text, version FROM admin_messages"
                                   " WHERE player_id = $1 AND NOT closed ORDER BY id DESC LIMIT 1"};
// The NOT closed filter makes the affected-row count equal the number of messages that were open,
// so a repeated call reports 0.
constexpr PgStatement kCloseMessages{
    "community_close_messages",
    "UPDATE admin_messages SET closed = true WHERE player_id = $1 AND NOT closed"};
constexpr PgStatement kInsertMessage{
    "community_insert_message", "INSERT INTO admin_messages (player_id, text, version) VALUES ($1, $2, $3)"};
constexpr PgStatement kGetValue{"community_get_value",
                                "SELECT int_value, text_value FROM service_values WHERE key = $1"};
// An update replaces both value columns, so the one passed as null loses what it held before.
constexpr PgStatement kSetValue{"community_set_value",
                                "INSERT INTO service_values (key, int_value, text_value) VALUES ($1, $2, $3)"
                                " ON CONFLICT (key) DO UPDATE SET int_value = EXCLUDED.int_value,"
                                " text_value = EXCLUDED.text_value"};
constexpr PgStatement kDeleteValue{"community_delete_value", "DELETE FROM service_values WHERE key = $1"};
constexpr PgStatement kInsertContact{"community_insert_contact",
                                     "INSERT INTO contacts (player_id, mail, subject, created)"
                                     " VALUES ($1, $2, $3, " SS_NOW ") RETURNING id"};
constexpr PgStatement kContacts{
    "community_contacts",
    "SELECT id, player_id, mail, subject, created FROM contacts ORDER BY id DESC LIMIT $1"};

#undef SS_NOW
#undef SS_FOLD

// The word as a LIKE pattern that matches it as plain text anywhere in a name.
std::string ContainsPattern(const std::string& word) {
    std::string p = "%";
    for (char c : word) {
        // The search statement names the backslash as its escape character, so a backslash in the
        // word needs escaping too. The word 5%_a becomes %5\%\_a%, and an empty word becomes %%,
        // which matches every name.
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}

// Tells whether a row exists for the pair (a, b). A failed query turns ok false and no later call
// turns it true again, so one check after several calls covers them all. A false return alone does
// not prove that the row is absent.
bool Exists(PgConnection& c, const PgStatement& s, int64_t a, int64_t b, bool& ok) {
    PgResult r = c.Exec(s, {a, b});
    ok = ok && r.Ok();
    return r.Rows() > 0;
}

// count(*) gives one row even when nothing matches, so row 0 is there after a successful query.
// Callers check ok before they use the number.
int64_t CountOf(PgConnection& c, const PgStatement& s, int64_t id, bool& ok) {
    PgResult r = c.Exec(s, {id});
    ok = ok && r.Ok();
    return r.Int(0, 0);
}

}  // namespace

bool PgCommunityStore::Open(const std::string& url, const PgDatabase::Settings& settings,
                            std::string& error) {
    return db_.Open(url, settings, "community", kMigrations, error);
}

bool PgCommunityStore::Ready() { return db_.Ping(); }

// The limiter works on the same pool as the queries instead of opening a second one.
std::unique_ptr<RequestLimiter> PgCommunityStore::Limiter(const std::string& scope, double perMinute,
                                                          double burst) {
    return std::make_unique<PgRateLimiter>(db_.Pool(), scope, perMinute, burst);
}

// Expects a statement whose first two columns are id and name, and keeps the order set by its SQL.
// The result of RunPgRead is not passed on, so an empty list can mean no match or a failed read.
std::vector<Player> PgCommunityStore::Players(const PgStatement& statement,
                                              std::initializer_list<PgParam> params) {
    const std::vector<PgParam> values(params);
    std::vector<Player> out;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        // Cleared inside the callback, so that running it again could not list a player twice.
        out.clear();
        PgResult r = c.Exec(statement, values);
        for (int i = 0; i < r.Rows(); ++i) out.push_back(Player{r.Int(i, 0), r.Text(i, 1)});
        return r.Ok();
    });
    return out;
}

// Both lookup columns are unique, so at most one row can come back.
std::optional<Player> PgCommunityStore::OnePlayer(const PgStatement& statement, const PgParam& key) {
    std::optional<Player> p;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        p.reset();
        PgResult r = c.Exec(statement, {key});
        if (r.Rows() > 0) p = Player{r.Int(0, 0), r.Text(0, 1)};
        return r.Ok();
    });
    return p;
}

// Looks up, inserts, and looks up again only when the insert met a conflict. id is written for
// Taken as well, so callers must go by the returned claim and not by id.
CommunityStore::Claim PgCommunityStore::ClaimName(const std::string& name, const std::string& secretHash,
                                                  int64_t& id) {
    Claim claim = Claim::Failed;
    PgRunResult result = RunPgTransaction(db_.Pool(), [&](PgConnection& c) {
        // Shared by both lookups. A name that belongs to another install is a normal answer, so
        // this returns true and lets the transaction finish.
        auto whose = [&](PgResult& found) {
            id = found.Int(0, 0);
            claim = SecretHash::Same(found.Text(0, 2), secretHash) ? Claim::Matched : Claim::Taken;
            return true;
        };
        // Looked up first, so that asking again for one's own name takes no id from the sequence.
        PgResult found = c.Exec(kPlayerByName, {name});
        if (!found.Ok()) return false;
        if (found.Rows() == 1) return whose(found);
        PgResult made = c.Exec(kInsertPlayer, {name, secretHash});
        if (!made.Ok()) return false;
        // A successful insert without a row means that the name was taken after the first lookup.
        if (made.Rows() == 1) {
            id = made.Int(0, 0);
            claim = Claim::Created;
            return true;
        }
        // Made a moment ago through another instance.
        found = c.Exec(kPlayerByName, {name});
        return found.Ok() && found.Rows() == 1 && whose(found);
    });
    // claim may have been set in a run that did not complete, so it counts only when the
    // transaction is done.
    return result.Done() ? claim : Claim::Failed;
}

// An unknown id gives no row and therefore false, the same answer as a wrong secret.
bool PgCommunityStore::Owns(int64_t id, const std::string& secretHash) {
    bool mine = false;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kPlayerById, {id});
        mine = r.Rows() == 1 && SecretHash::Same(r.Text(0, 2), secretHash);
        return r.Ok();
    });
    return mine;
}

std::optional<Player> PgCommunityStore::ById(int64_t id) { return OnePlayer(kPlayerById, id); }

std::optional<Player> PgCommunityStore::ByName(const std::string& name) {
    return OnePlayer(kPlayerByName, name);
}

std::vector<Player> PgCommunityStore::Friends(int64_t id, int limit) {
    return Players(kFriends, {id, limit});
}

std::vector<Player> PgCommunityStore::RequestsReceived(int64_t id, int limit) {
    return Players(kReceived, {id, limit});
}

std::vector<Player> PgCommunityStore::RequestsSent(int64_t id, int limit) {
    return Players(kSent, {id, limit});
}

std::vector<Player> PgCommunityStore::Latest(int limit) { return Players(kLatest, {limit}); }

std::vector<Player> PgCommunityStore::Search(const std::string& word, int limit) {
    return Players(kSearch, {ContainsPattern(word), limit});
}

// The order matters: the other player's id is needed before the pair can be locked, and body
// checks its conditions only once the locks are held. A second friend action on either player then
// waits until this transaction ends. otherId is not written when the name is not found.
CommunityStore::Action PgCommunityStore::FriendAction(
    int64_t me, const std::string& otherName, int64_t& otherId,
    const std::function<Action(PgConnection&, int64_t other)>& body) {
    Action action = Action::Failed;
    PgRunResult result = RunPgTransaction(db_.Pool(), [&](PgConnection& c) {
        // Set again inside the callback, so an outcome from an earlier run cannot survive an early
        // return.
        action = Action::Failed;
        PgResult other = c.Exec(kPlayerByName, {otherName});
        if (!other.Ok()) return false;
        if (other.Rows() == 0) {
            // Nothing has been written yet; returning true lets this outcome through instead of
            // turning it into Failed.
            action = Action::NoSuchPlayer;
            return true;
        }
        otherId = other.Int(0, 0);
        if (!c.Exec(kLockPair, {me, otherId}).Ok()) return false;
        action = body(c, otherId);
        // Refusals such as TooMany or NoRequest count as a completed run; only Failed does not.
        return action != Action::Failed;
    });
    return result.Done() ? action : Action::Failed;
}

// Checks self, friendship, own request, the other's request and then the cap. Because the cap
// comes last, a player with the full number of requests out can still become friends by asking
// back.
CommunityStore::Action PgCommunityStore::SendRequest(int64_t from, const std::string& to, int maxPending,
                                                     int64_t& otherId) {
    return FriendAction(from, to, otherId, [&](PgConnection& c, int64_t other) {
        if (other == from) return Action::Self;
        bool ok = true;
        if (Exists(c, kIsFriend, from, other, ok)) return ok ? Action::AlreadyFriends : Action::Failed;
        if (Exists(c, kHasRequest, from, other, ok)) return ok ? Action::AlreadySent : Action::Failed;
        // They asked first: asking back is saying yes.
        if (Exists(c, kHasRequest, other, from, ok)) {
            // The reverse request goes in the same transaction that adds the friendship, so it
            // does not stay listed between two friends.
            if (!ok || !c.Exec(kDeleteRequest, {other, from}).Ok() ||
                !c.Exec(kInsertFriends, {from, other}).Ok())
                return Action::Failed;
            return Action::Done;
        }
        // Covers the three lookups above; without it a failed one would pass for a missing row.
        if (!ok) return Action::Failed;
        const int64_t pending = CountOf(c, kPendingOut, from, ok);
        if (!ok) return Action::Failed;
        // With maxPending 20, a player with 19 requests out may send one more, and one with 20
        // gets TooMany. The lock on the sender's row keeps two simultaneous sends from both
        // counting 19.
        if (pending >= maxPending) return Action::TooMany;
        return c.Exec(kInsertRequest, {from, other}).Ok() ? Action::Done : Action::Failed;
    });
}

CommunityStore::Action PgCommunityStore::Accept(int64_t me, const std::string& from, int maxFriends,
                                                int64_t& otherId) {
    return FriendAction(me, from, otherId, [&](PgConnection& c, int64_t other) {
        bool ok = true;
        // The row must run from other to me, so a player who only sent a request cannot accept it
        // and gets NoRequest.
        if (!Exists(c, kHasRequest, other, me, ok)) return ok ? Action::NoRequest : Action::Failed;
        // Both lists would grow by one, so both need room: with maxFriends 100, counts of 99 and
        // 100 give TooMany. This comes before the deletes, so the request stays in place.
        for (int64_t who : {me, other}) {
            const int64_t count = CountOf(c, kFriendCount, who, ok);
            if (!ok) return Action::Failed;
            if (count >= maxFriends) return Action::TooMany;
        }
        // A request the other way goes too: they are friends now.
        if (!c.Exec(kDeleteRequest, {other, me}).Ok() || !c.Exec(kDeleteRequest, {me, other}).Ok() ||
            !c.Exec(kInsertFriends, {me, other}).Ok())
            return Action::Failed;
        return Action::Done;
    });
}

CommunityStore::Action PgCommunityStore::Reject(int64_t me, const std::string& from, int64_t& otherId) {
    return FriendAction(me, from, otherId, [&](PgConnection& c, int64_t other) {
        // The delete doubles as the check: one affected row means that the request existed, none
        // means NoRequest, and no separate lookup is needed.
        PgResult gone = c.Exec(kDeleteRequest, {other, me});
        if (!gone.Ok()) return Action::Failed;
        return gone.Affected() == 1 ? Action::Done : Action::NoRequest;
    });
}

std::optional<AdminMessage> PgCommunityStore::OpenAdminMessage(int64_t id) {
    std::optional<AdminMessage> m;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        m.reset();
        PgResult r = c.Exec(kOpenMessage, {id});
        // version is an integer column, so narrowing it to int loses nothing.
        if (r.Rows() > 0) m = AdminMessage{r.Int(0, 0), r.Text(0, 1), static_cast<int>(r.Int(0, 2))};
        return r.Ok();
    });
    return m;
}

int PgCommunityStore::CloseAdminMessages(int64_t id) {
    int64_t closed = 0;
    PgRunResult result = RunPgTransaction(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kCloseMessages, {id});
        closed = r.Affected();
        return r.Ok();
    });
    // The count is reported only for a completed transaction; 0 can therefore also mean that
    // closing failed.
    return result.Done() ? static_cast<int>(closed) : 0;
}

// An id without a player breaks the foreign key, so the insert fails and the result is false.
bool PgCommunityStore::AddAdminMessage(int64_t id, const std::string& text, int version) {
    return RunPgTransaction(db_.Pool(),
                            [&](PgConnection& c) {
                                return c.Exec(kInsertMessage, {id, text, version}).Ok();
                            })
        .Done();
}

std::optional<StartupMessage> PgCommunityStore::Startup() {
    std::optional<StartupMessage> m;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        m.reset();
        PgResult text = c.Exec(kGetValue, {"startup_text"});
        if (!text.Ok()) return false;
        // startup_text alone decides whether there is a message; without it the other two keys are
        // not read and the result stays empty.
        if (text.Rows() == 0) return true;
        PgResult version = c.Exec(kGetValue, {"startup_version"});
        PgResult link = c.Exec(kGetValue, {"startup_link"});
        if (!version.Ok() || !link.Ok()) return false;
        m = StartupMessage{text.Text(0, 1), static_cast<int>(version.Int(0, 0)), link.Text(0, 1)};
        return true;
    });
    return m;
}

// One transaction covers all three keys, so new text is not stored beside an old version or link.
bool PgCommunityStore::SetStartup(const std::optional<StartupMessage>& message) {
    return RunPgTransaction(
               db_.Pool(),
               [&](PgConnection& c) {
                   // Deleting a key that has no row is not an error, so clearing twice works.
                   // Startup then finds no startup_text and returns nothing.
                   if (!message) {
                       for (const char* key : {"startup_text", "startup_version", "startup_link"})
                           if (!c.Exec(kDeleteValue, {key}).Ok()) return false;
                       return true;
                   }
                   // Text goes in the third parameter and numbers in the second, matching the
                   // columns Startup reads: 1 for text and link, 0 for the version.
                   return c.Exec(kSetValue, {"startup_text", nullptr, message->text}).Ok() &&
                          c.Exec(kSetValue, {"startup_version", message->version, nullptr}).Ok() &&
                          c.Exec(kSetValue, {"startup_link", nullptr, message->link}).Ok();
               })
        .Done();
}

int PgCommunityStore::Value(const std::string& key, int fallback) {
    int value = fallback;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kGetValue, {key});
        // Assigned in both cases, so a value from an earlier run does not remain when the key has
        // no row.
        value = r.Rows() > 0 ? static_cast<int>(r.Int(0, 0)) : fallback;
        return r.Ok();
    });
    return value;
}

bool PgCommunityStore::SetValue(const std::string& key, int value) {
    return RunPgTransaction(db_.Pool(),
                            [&](PgConnection& c) {
                                return c.Exec(kSetValue, {key, value, nullptr}).Ok();
                            })
        .Done();
}

// contacts.player_id has no foreign key, so a message is accepted even for an id that is not in
// players. Generated ids start at 1, which leaves 0 free to mean failure.
int64_t PgCommunityStore::AddContact(int64_t playerId, const std::string& mail, const std::string& subject) {
    int64_t id = 0;
    PgRunResult result = RunPgTransaction(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kInsertContact, {playerId, mail, subject});
        id = r.Int(0, 0);
        return r.Ok();
    });
    return result.Done() ? id : 0;
}

// The statement sorts by id downwards, so limit cuts off the oldest messages.
std::vector<ContactMessage> PgCommunityStore::Contacts(int limit) {
    std::vector<ContactMessage> out;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        out.clear();
        PgResult r = c.Exec(kContacts, {limit});
        for (int i = 0; i < r.Rows(); ++i)
            out.push_back(ContactMessage{r.Int(i, 0), r.Int(i, 1), r.Text(i, 2), r.Text(i, 3), r.Int(i, 4)});
        return r.Ok();
    });
    return out;
}

}  // namespace ss::server
