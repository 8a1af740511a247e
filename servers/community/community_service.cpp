/*
 * Turns HTTP requests into one-line text answers backed by the community store. Install registers
 * one handler per path, which splits the request into query, form, secret and address and passes
 * them to Handle. Handle applies the rate limit, then Dispatch picks the endpoint by path.
 * Endpoints that act for a player or read private lists go through Authorize before touching that
 * player's data. Input is checked ahead of the store calls that use it, and the small helpers at
 * the top shape the results.
 */
#include "servers/community/community_service.h"

#include <httplib.h>

#include "protocol/community_answer.h"
#include "servers/community/secret_hash.h"

namespace ss::server {

namespace {
namespace p = ::ss::protocol;

using Answer = CommunityService::Answer;

Answer Ok(const std::vector<std::string>& values) { return {200, p::SuccessAnswer(values)}; }
Answer Refused(const std::string& reason) { return {200, reason}; }
Answer StorageError() { return {500, "The community service is having trouble; try again later"}; }

Answer Records(const std::vector<Player>& players) {
    std::vector<p::RecordOut> records;
    records.reserve(players.size());
    for (const Player& pl : players) records.push_back({pl.name, std::to_string(pl.id), ""});
    return {200, p::RecordListAnswer(records)};
}

// Control characters, or bytes that are not UTF-8 text: nothing to store or show.
bool HasControl(const std::string& s) { return !p::IsText(s); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts
// once. "çay" is the bytes C3 A7 61 79; A7 is skipped and the result is 3.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// There is no default case: Failed, and an enumerator added without a case of its own, both end in
// the storage error.
Answer ActionAnswer(CommunityStore::Action a, int64_t otherId) {
    using A = CommunityStore::Action;
    switch (a) {
        case A::Done:
            return Ok({std::to_string(otherId)});
        case A::NoSuchPlayer:
            return Refused("No such player");
        case A::Self:
            return Refused("That is you");
        case A::AlreadyFriends:
            return Refused("You are friends already");
        case A::AlreadySent:
            return Refused("Request already sent");
        case A::NoRequest:
            return Refused("No request from that player");
        case A::TooMany:
            return Refused("Too many friends or requests");
        case A::Failed:
            break;
    }
    return StorageError();
}
}  // namespace

// Members are initialised in the order they are declared, so limits_ is filled before limiter_
// reads it. The parameter has been moved from by then, which is why the rates come from limits_;
// moving limiter_ above limits_ in the class would break this.
CommunityService::CommunityService(CommunityStore& store, CommunityLimits limits)
    : store_(store),
      limits_(std::move(limits)),
      limiter_(store.Limiter("community.request", limits_.ratePerMinute, limits_.rateBurst)) {}

void CommunityService::Install(httplib::Server& server) {
    // Answers are a few bytes written in two pieces (head, body): without this, Nagle's algorithm
    // holds the second piece for the client's delayed acknowledgement, some 40 ms a request.
    server.set_tcp_nodelay(true);
    const char* paths[] = {kMyId,    kAdminMessage, kAdminClose, kSearch,  kReceived,  kFriends,
                           kSent,    kLatest,       kNames,      kStartup, kOpponents, kWeather,
                           kContact, kAdd,          kAccept,     kReject};
    // A new endpoint needs its path both in this list and in Dispatch. The handlers capture this,
    // so the service must outlive the server's use of them.
    for (const char* path : paths) {
        auto handler = [this, path = std::string(path)](const httplib::Request& req, httplib::Response& res) {
            // The query is read from the request line itself, so it never mixes with the form.
            const size_t q = req.target.find('?');
            // For "/a?myid=5", q is 2 and the text parsed is "myid=5"; without a question mark an
            // empty view is parsed.
            const FormFields query = FormFields::Parse(
                q == std::string::npos ? std::string_view() : std::string_view(req.target).substr(q + 1));
            // A prefix test, so a header that goes on with "; charset=UTF-8" still counts as a
            // form. A body of another type gives an empty form.
            const bool isForm =
                req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
            const FormFields form = isForm ? FormFields::Parse(req.body) : FormFields();
            const Answer a =
                Handle(path, query, form, req.get_header_value(p::kSecretHeader), req.remote_addr);
            res.status = a.status;
            res.set_content(a.body, "text/plain; charset=utf-8");
        };
        server.Post(path, handler);
        server.Get(path, handler);
    }
}

Answer CommunityService::Handle(const std::string& path, const FormFields& query, const FormFields& form,
                                const std::string& secret, const std::string& address) {
    // Tested before Dispatch, so a request over the limit runs no endpoint code.
    if (!limiter_->Allow(address)) return {429, "Too many requests; wait a moment"};
    return Dispatch(path, query, form, secret);
}

// Used both for claiming a name and for naming another player, so the two follow one rule. The
// empty test has to come first, because front() and back() need at least one character.
bool CommunityService::ValidName(const std::string& name) const {
    if (name.empty() || !p::IsSafeValue(name)) return false;
    if (Characters(name) > static_cast<size_t>(limits_.maxNameLength)) return false;
    return name.front() != ' ' && name.back() != ' ';
}

// Fills id or failure. The text must be a positive 32-bit number: "abc", "0" and "-3" all give
// "Unknown player". id is set before ownership is tested, so callers may use it only after a true
// result.
bool CommunityService::Authorize(const std::string& idText, const std::string& secret, int64_t& id,
                                 Answer& failure) {
    int32_t n = 0;
    if (!p::TryReadNumber(idText, n) || n <= 0) {
        failure = Refused("Unknown player");
        return false;
    }
    id = n;
    // An empty secret is refused without asking the store, which is given the hash and not the
    // secret itself.
    if (secret.empty() || !store_.Owns(id, SecretHash::Of(secret))) {
        failure = Refused("Not your account");
        return false;
    }
    return true;
}

Answer CommunityService::Dispatch(const std::string& path, const FormFields& query, const FormFields& form,
                                  const std::string& secret) {
    // The query's myid wins; the form's is read only when the query has none.
    const std::string myid = query.Has("myid") ? query.Get("myid") : form.Get("myid");
    Answer failure;
    int64_t id = 0;

    if (path == kMyId) {
        const std::string name = query.Get("myname");
        if (!ValidName(name)) return Refused("Choose a name without commas, up to 24 letters");
        // The secret's length is measured in bytes, unlike a name's, which is measured in
        // characters.
        if (secret.size() < static_cast<size_t>(limits_.minSecretLength) ||
            secret.size() > static_cast<size_t>(limits_.maxSecretLength) || HasControl(secret))
            return Refused("This install has no key");
        // Created and Matched get the same answer, so an install that repeats its claim with the
        // same secret receives its id again.
        switch (store_.ClaimName(name, SecretHash::Of(secret), id)) {
            case CommunityStore::Claim::Created:
            case CommunityStore::Claim::Matched:
                return Ok({std::to_string(id)});
            case CommunityStore::Claim::Taken:
                return Refused("That name belongs to another player");
            case CommunityStore::Claim::Failed:
                break;
        }
        return StorageError();
    }
    if (path == kAdminMessage) {
        // On refusal, failure already holds the finished answer, so it is returned as it is.
        if (!Authorize(myid, secret, id, failure)) return failure;
        const std::optional<AdminMessage> m = store_.OpenAdminMessage(id);
        if (!m) return Refused("No message");
        return Ok({m->text, std::to_string(m->version)});
    }
    if (path == kAdminClose) {
        if (!Authorize(myid, secret, id, failure)) return failure;
        return Ok({std::to_string(store_.CloseAdminMessages(id))});
    }
    if (path == kStartup) {
        // An empty configured password switches the check off. Both sides are hashed first, so
        // Same compares hashes rather than the raw texts.
        if (!limits_.startupPassword.empty() &&
            !SecretHash::Same(SecretHash::Of(form.Get("password")), SecretHash::Of(limits_.startupPassword)))
            return Refused("Wrong password");
        const std::optional<StartupMessage> m = store_.Startup();
        if (!m) return Refused("No message");
        return Ok({m->text, std::to_string(m->version), m->link});
    }
    // The 0 is the fallback handed to the store for a value that has not been set.
    if (path == kOpponents) return Ok({std::to_string(store_.Value("opponents", 0))});
    if (path == kWeather) return Ok({std::to_string(store_.Value("weather", 0))});
    if (path == kContact) {
        // Reads the form alone, so an id in the query string does not count for this endpoint.
        const std::string sender = form.Get("myid");
        int32_t n = 0;
        // A fresh install (id 0) may write too; an id speaks only for its own account.
        if (!p::TryReadNumber(sender, n) || n < 0) return Refused("Unknown player");
        // With n at 0 no secret is asked for and the message is stored under player id 0.
        if (n > 0 && !Authorize(sender, secret, id, failure)) return failure;
        const std::string mail = form.Get("mail"), subject = form.Get("subject");
        if (mail.empty() || Characters(mail) > static_cast<size_t>(limits_.maxMailLength) || HasControl(mail))
            return Refused("Enter your mail address");
        if (subject.empty() || Characters(subject) > static_cast<size_t>(limits_.maxSubjectLength) ||
            HasControl(subject))
            return Refused("Enter your message");
        const int64_t stored = store_.AddContact(n, mail, subject);
        // An id of 0 from the store means nothing was saved.
        if (stored == 0) return StorageError();
        return Ok({std::to_string(stored)});
    }
    if (path == kSearch) {
        // The word comes from the form, so a key in the query string is not seen.
        const std::string word = form.Get("key");
        if (word.empty() || Characters(word) > static_cast<size_t>(limits_.maxWordLength) || HasControl(word))
            return Refused("Type a name to search for");
        return Records(store_.Search(word, limits_.searchLimit));
    }
    if (path == kLatest) return Records(store_.Latest(limits_.latestCount));
    if (path == kReceived || path == kFriends || path == kSent) {
        // One check covers all three private lists.
        if (!Authorize(myid, secret, id, failure)) return failure;
        if (path == kReceived) return Records(store_.RequestsReceived(id, limits_.listLimit));
        if (path == kFriends) return Records(store_.Friends(id, limits_.listLimit));
        return Records(store_.RequestsSent(id, limits_.listLimit));
    }
    if (path == kNames) {
        // The friend list's first values, comma-joined: names or ids, each answered with its name.
        const std::vector<std::string> items = p::SplitAnswer(query.Get("myid"));
        std::vector<std::string> out;
        int looked = 0;
        for (const std::string& item : items) {
            // Empty items are skipped before the count, so they do not use up the lookup
            // allowance.
            if (item.empty()) continue;
            // Counts before comparing: with maxLookup at 100, the 100th item is still looked up
            // and the 101st ends the loop. Items that find nobody count too, since each costs a
            // store query.
            if (++looked > limits_.maxLookup) break;
            int32_t n = 0;
            // A numeric item is taken as an id and is not retried as a name. "7,Ann,,Bob" leads to
            // ById(7), ByName("Ann") and ByName("Bob").
            const std::optional<Player> pl = p::TryReadNumber(item, n) ? store_.ById(n) : store_.ByName(item);
            // Unknown items are left out, so results don't line up with the request by position;
            // each found player adds a name and an id, in that order.
            if (!pl) continue;
            out.push_back(pl->name);
            out.push_back(std::to_string(pl->id));
        }
        return Ok(out);
    }
    if (path == kAdd || path == kAccept || path == kReject) {
        // Takes the id from the form rather than from myid above, so a query string cannot supply
        // the acting player for these changes.
        if (!Authorize(form.Get("myid"), secret, id, failure)) return failure;
        const std::string other = form.Get("name");
        // A name that breaks the rule for claiming is answered as unknown, without a store query.
        if (!ValidName(other)) return Refused("No such player");
        int64_t otherId = 0;
        // Each branch below assigns it. Sending is capped by maxPendingRequests and accepting by
        // maxFriends, while rejecting takes no cap.
        CommunityStore::Action a;
        if (path == kAdd)
            a = store_.SendRequest(id, other, limits_.maxPendingRequests, otherId);
        else if (path == kAccept)
            a = store_.Accept(id, other, limits_.maxFriends, otherId);
        else
            a = store_.Reject(id, other, otherId);
        // otherId was passed to the store call as an output, and it goes into the answer only for
        // Done.
        return ActionAnswer(a, otherId);
    }
    // Install registers only its listed paths, so this answers a direct call to Handle with
    // another path, or a listed path that has no branch above.
    return {404, "No such endpoint"};
}

}  // namespace ss::server
