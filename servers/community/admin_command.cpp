/*
 * Parses one administrator command, checks its arguments, then opens the community store and
 * carries it out. The target is settled first, from a leading flag, the environment or the current
 * directory. Bad arguments return 2 before the store is opened, and the code after that relies on
 * those checks instead of repeating them. Store failures return 1 with a line on err, while
 * listings go to out as tab-separated rows.
 */
#include "servers/community/admin_command.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/community_answer.h"
#include "servers/common/db_target.h"
#include "servers/community/open_community_store.h"

namespace ss::server {

namespace {
namespace p = ::ss::protocol;

// Compared with size(), so these count bytes: 100 two-byte UTF-8 letters fill the text.
constexpr size_t kMaxText = 200;
constexpr size_t kMaxLink = 300;

const char* const kUsage =
    "usage: somersault-community-server admin [--data DIR | --db TARGET] COMMAND\n"
    "  weather N | opponents N | startup TEXT VERSION LINK | startup --clear\n"
    "  message PLAYER TEXT [VERSION] | contacts [N] | players [N]\n";

// Parses into a local first, so out keeps its old value when the text is not a number.
bool Number(const std::string& s, int& out) {
    int32_t v = 0;
    if (!p::TryReadNumber(s, v)) return false;
    out = v;
    return true;
}

bool ShownText(const std::string& s) { return !s.empty() && s.size() <= kMaxText && p::IsSafeValue(s); }

// rfind with position 0 matches only at the start, so it is a prefix test. Spaces are refused
// here, though ShownText makes no such separate test.
bool Link(const std::string& s) {
    const bool web = s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
    return web && s.size() <= kMaxLink && p::IsSafeValue(s) && s.find(' ') == std::string::npos;
}
}  // namespace

int AdminCommand::Main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ServerOptions where;
    // An admin command should say at once that the database is away, not wait for it.
    where.settings = {{"dbPoolSize", 1}, {"dbStartWaitSeconds", 2}};
    // A flag counts only in front of the command: in "weather 2 --data x" it is an argument, and
    // the count check refuses the line. A set but empty environment variable is treated as unset.
    if (args.size() >= 2 && args[0] == "--data") {
        where.dataDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else if (args.size() >= 2 && args[0] == "--db") {
        where.db = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else if (const char* env = std::getenv(kDbEnvironment); env && *env) {
        where.db = env;
    } else {
        where.dataDir = ".";
    }
    // Returns the exit status, so a check can report and leave in one statement.
    auto usage = [&](const std::string& why) {
        std::fprintf(err, "somersault-community-server admin: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    if (args.empty()) return usage("no command");
    const std::string cmd = args[0];

    // Everything is checked before the store is touched.
    int n = 0;
    // For these two commands the parsed n is also the value stored further down.
    if ((cmd == "weather" || cmd == "opponents") && (args.size() != 2 || !Number(args[1], n)))
        return usage(cmd + " needs one whole number");
    if (cmd == "startup") {
        // The count includes the command itself: 4 means startup, TEXT, VERSION and LINK, so a
        // text with spaces must arrive as one quoted argument. The count test comes first, which
        // keeps the later indexing in range.
        const bool clear = args.size() == 2 && args[1] == "--clear";
        if (!clear && args.size() != 4) return usage("startup needs TEXT VERSION LINK, or --clear");
        if (!clear && !ShownText(args[1]))
            return usage("the text must be 1 to 200 characters without commas");
        if (!clear && !Number(args[2], n)) return usage("the version must be a whole number");
        if (!clear && !Link(args[3]))
            return usage("the link must be an http:// or https:// address without commas");
    }
    if (cmd == "message") {
        if (args.size() != 3 && args.size() != 4) return usage("message needs PLAYER TEXT [VERSION]");
        if (!ShownText(args[2])) return usage("the text must be 1 to 200 characters without commas");
        if (args.size() == 4 && !Number(args[3], n)) return usage("the version must be a whole number");
    }
    // The default row count; Number replaces it when an argument is given.
    int limit = 20;
    if ((cmd == "contacts" || cmd == "players") &&
        (args.size() > 2 || (args.size() == 2 && !Number(args[1], limit))))
        return usage(cmd + " takes at most one number");
    const std::vector<std::string> known = {"weather", "opponents", "startup",
                                            "message", "contacts",  "players"};
    // The checks above apply to their own commands, so an unknown word passes through them and is
    // stopped here, still before the store is opened.
    if (std::find(known.begin(), known.end(), cmd) == known.end()) return usage("unknown command " + cmd);

    std::string error;
    const std::unique_ptr<CommunityStore> opened = OpenCommunityStore(where, error);
    if (!opened) {
        std::fprintf(err, "somersault-community-server admin: %s\n", error.c_str());
        return 1;
    }
    // A reference into opened, which owns the store until Main returns.
    CommunityStore& store = *opened;
    auto failed = [&](const std::string& what) {
        std::fprintf(err, "somersault-community-server admin: %s\n", what.c_str());
        return 1;
    };
    if (cmd == "weather") return store.SetValue("weather", n) ? 0 : failed("could not store the weather");
    if (cmd == "opponents") return store.SetValue("opponents", n) ? 0 : failed("could not store the switch");
    if (cmd == "startup") {
        // Two arguments can only be "startup --clear" by now, as the earlier check refused other
        // pairs.
        if (args.size() == 2)
            return store.SetStartup(std::nullopt) ? 0 : failed("could not clear the message");
        int version = 0;
        // The result can be ignored because the same text already parsed during the checks.
        Number(args[2], version);
        return store.SetStartup(StartupMessage{args[1], version, args[3]}) ? 0 : failed("could not store it");
    }
    if (cmd == "message") {
        const std::string& who = args[1];
        std::optional<Player> player;
        int id = 0;
        // "#12" looks up id 12, while a lone "#" or "#abc" fails this test and is looked up as a
        // name.
        if (who.size() > 1 && who[0] == '#' && Number(who.substr(1), id))
            player = store.ById(id);
        else
            player = store.ByName(who);
        if (!player) return failed("no player " + who);
        // Without VERSION the message is stored with version 0.
        int version = 0;
        if (args.size() == 4) Number(args[3], version);
        return store.AddAdminMessage(player->id, args[2], version) ? 0
                                                                   : failed("could not store the message");
    }
    if (cmd == "contacts") {
        for (const ContactMessage& c : store.Contacts(limit))
            std::fprintf(out, "%lld\t%lld\t%s\t%s\n", static_cast<long long>(c.id),
                         static_cast<long long>(c.playerId), c.mail.c_str(), c.subject.c_str());
        return 0;
    }
    // The other known commands have returned by now, so what remains is "players".
    for (const Player& pl : store.Latest(limit))
        std::fprintf(out, "%lld\t%s\n", static_cast<long long>(pl.id), pl.name.c_str());
    return 0;
}

}  // namespace ss::server
