// The community features end to end, as players would use them: the real game (headless, one data
// directory an install) against the real community service (its own program on a free loopback
// port), driven by input scripts on the Friends screen and by the service's admin command.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"
#include "support/run_game.h"

// Runs the community service as a process of its own and the game as one process per start, then
// judges each start from the JSON report it leaves. StartService has to come before any Start,
// because it writes the config.json that the game is given. An install is just a name: the same
// name leads to the same data directory, so a later start goes on from the earlier one. One start
// ends before the next begins, so whatever passes between two players passes through the service.
extern char** environ;

namespace ss::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr const char* kFriends = "Canvas/FriendsPanel";

class CommunityEndToEnd : public ::testing::Test {
 protected:
    // The process id in the name keeps test processes running side by side apart. Removing the
    // directory first clears what an earlier process with the same id may have left, so accounts
    // start from nothing.
    CommunityEndToEnd() {
        dir_ = fs::temp_directory_path() / ("community-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The service is stopped before its data directory is deleted under it. If a test has stopped
    // it already, the call does nothing.
    ~CommunityEndToEnd() override {
        StopService();
        fs::remove_all(dir_);
    }

    // Returns void because an ASSERT macro can only be used in a function that does.
    void StartService() {
        // The port is chosen here and not by the service, because the same address goes into both
        // the listen argument and the game's config.
        port_ = LoopbackServer::ClosedPort();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        const std::string data = (dir_ / "service").string();
        std::vector<std::string> args = {SS_COMMUNITY_SERVER, "--listen", listen, "--data", data, "--quiet"};
        // posix_spawn takes an array of char pointers closed by a null. They point into the
        // strings of args, so args must not change or go away before the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(0, posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ));
        httplib::Client c("127.0.0.1", port_);
        // The spawn returns before the service listens, so ask up to 200 times, 25 ms apart, which
        // is about 5 s of waiting. A refused connection gives an empty result, hence the test of r
        // before its status.
        for (int i = 0; i < 200; ++i) {
            if (auto r = c.Get("/readyz"); r && r->status == 200) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a game process reads it.
        std::ofstream(dir_ / "config.json")
            << json{{"community", {{"url", "http://" + listen + "/"}}}}.dump();
    }
    // Gives the service's own exit code, or -1 when none is running or when a signal ended it. A 0
    // therefore means that it caught SIGTERM and left by itself.
    int StopService() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int raw = 0;
        // Blocks until the process is gone, so afterwards its port no longer answers. Clearing
        // pid_ keeps a second call from signalling a process id that the system may have given to
        // another process.
        waitpid(pid_, &raw, 0);
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Works on the service's data directory, not its address, and can be called while the service
    // runs. The arguments pass through a shell, so a value with spaces needs its own quotes, as
    // the startup message has.
    GameRun Admin(const std::string& args) {
        return RunCommand(std::string(SS_COMMUNITY_SERVER) + " admin --data " + (dir_ / "service").string() +
                          " " + args);
    }
    static GameRun RunCommand(const std::string& cmd) {
        GameRun r;
        FILE* p = popen((cmd + " 2>&1").c_str(), "r");
        if (!p) return r;
        char buf[4096];
        // Reads to the end of the output before pclose. Closing early could break the pipe under a
        // command still writing and turn a good exit into a failed one.
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return r;
    }

    // One start of an install: `seconds` of play with an input script, its report back.
    json Start(const std::string& install, double seconds, const std::string& input = "") {
        const fs::path script = dir_ / (install + ".txt"), report = dir_ / (install + ".json");
        std::ofstream(script) << input;
        // Without this, a run that wrote no report would be judged by the previous report of the
        // same install. With it, such a run gives a null json.
        fs::remove(report);
        const GameRun r = RunGame("--headless --seconds " + std::to_string(seconds) + " --data-dir " +
                                  (dir_ / install).string() + " --config " + (dir_ / "config.json").string() +
                                  " --input " + script.string() + " --report " + report.string());
        EXPECT_EQ(0, r.status) << r.out;
        std::ifstream in(report);
        return in ? json::parse(in, nullptr, false) : json();
    }
    // A list that is not an object in the report counts as empty. The entry itself has to exist,
    // because operator[] on a const json does not add a missing key.
    static std::vector<std::string> Ids(const json& report, const std::string& list) {
        const json& l = report["game"]["community"][list];
        return l.is_object() ? l["ids"].get<std::vector<std::string>>() : std::vector<std::string>{};
    }
    // False for a hidden object and also for a path the report does not have, so a false alone
    // does not prove that the object was ever made.
    static bool Active(const json& report, const std::string& path) {
        const json& ui = report["ui"];
        return ui.contains(path) && ui[path]["active"].get<bool>();
    }
    // An absent object, an object without text and an empty text all give "".
    static std::string TextOf(const json& report, const std::string& path) {
        const json& ui = report["ui"];
        return ui.contains(path) && ui[path].contains("text") ? ui[path]["text"].get<std::string>() : "";
    }

    fs::path dir_;
    // -1 means that there is no service to stop.
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST_F(CommunityEndToEnd, TwoInstallsBecomeFriendsAndTheServiceSetsTheWeatherAndTheNews) {
    StartService();
    // Weather and news are set before any install starts, so Ann's very first start has to pick
    // them up. The 3 comes back as hava_sarti, and the 2 below as giris_mesaj.
    ASSERT_EQ(0, Admin("weather 3").status);
    ASSERT_EQ(0, Admin("startup \"Welcome to the trampoline\" 2 https://example.com/news").status);

    // Ann's first start: her account, the night the service asked for, the news with its link.
    json ann = Start("ann", 3, "2.0 click Canvas/MainPanel/StartupPanel/Card/Open\n");
    const std::string annName = ann["prefs"]["Username"];
    // rfind from position 0 can match only at the very start, so 0 means that the name begins with
    // "Player-". The search for "Player" further down counts on such names.
    EXPECT_EQ(0u, annName.rfind("Player-", 0)) << annName;
    EXPECT_EQ(1, ann["prefs"]["Myid"]);
    EXPECT_EQ(3, ann["prefs"]["hava_sarti"]);
    EXPECT_EQ("(kept secret)", ann["prefs"]["CommunitySecret"]) << "the report shows no secret";
    const json& weather = ann["game"]["community"]["weather"];
    EXPECT_EQ(3, weather["applied"]);
    EXPECT_TRUE(weather["active"]["Isik_night"].get<bool>());
    EXPECT_FALSE(weather["active"]["rain"].get<bool>());
    EXPECT_EQ("Linear", weather["fog"]["mode"]);
    EXPECT_FLOAT_EQ(-950, weather["fog"]["start"].get<float>());
    EXPECT_EQ("Welcome to the trampoline", TextOf(ann, "Canvas/MainPanel/StartupPanel/Card/Message"));
    EXPECT_FALSE(Active(ann, "Canvas/MainPanel/StartupPanel")) << "Open hides the panel";
    EXPECT_EQ("https://example.com/news", ann["game"]["community"]["lastOpenedURL"]);
    EXPECT_EQ(2, ann["prefs"]["giris_mesaj"]);

    // Bob, a second install, finds Ann among the latest players and asks her.
    json bob = Start("bob", 1);
    // Rows are addressed by player name, so this short start serves to learn the name that Ann's
    // script needs later.
    const std::string bobName = bob["prefs"]["Username"];
    ASSERT_NE(annName, bobName);
    const std::string annRow = std::string(kFriends) + "/Pages/Latest/Rows/RowPage0/" + annName;
    // Tab3 opens at 0.7 s and Add is clicked at 2.6 s, which gives the list 1.9 s to fill. The run
    // then lasts another 1.9 s for the answer.
    bob = Start("bob", 4.5,
                "0.3 click Canvas/MainPanel/StartupPanel/Card/Close\n"
                "0.5 click Canvas/MainPanel/FriendsButton\n"
                "0.7 click Canvas/FriendsPanel/Tabs/Tab3\n"
                "2.6 click \"" +
                    annRow + "/Add\"\n");
    EXPECT_EQ(std::vector<std::string>{annName}, Ids(bob, "latest"));
    EXPECT_TRUE(Active(bob, annRow)) << "the row waits out the second after its answer";
    EXPECT_EQ("", TextOf(bob, std::string(kFriends) + "/Pages/Latest/Counter"));

    // Ann sees the request and accepts it.
    const std::string bobRow = std::string(kFriends) + "/Pages/Received/Rows/RowPage0/" + bobName;
    ann = Start("ann", 3.5,
                "0.3 click Canvas/MainPanel/StartupPanel/Card/Close\n"
                "0.5 click Canvas/MainPanel/FriendsButton\n"
                "0.7 click Canvas/FriendsPanel/Tabs/Tab1\n"
                "0.9 click \"" +
                    bobRow + "/Buttons/Accept\"\n");
    // The list still names Bob in this run although his row is hidden. Only Ann's next start shows
    // it empty.
    EXPECT_EQ(std::vector<std::string>{bobName}, Ids(ann, "received"));
    EXPECT_FALSE(Active(ann, bobRow)) << "an accepted request leaves the list";
    // Active is also false for a path that does not exist, so this shows that the row was there
    // and was hidden.
    EXPECT_TRUE(ann["ui"].contains(bobRow));

    // Both see each other as friends now; the requests are gone.
    ann = Start("ann", 1);
    EXPECT_EQ(std::vector<std::string>{bobName}, Ids(ann, "friends"));
    EXPECT_TRUE(Ids(ann, "received").empty());
    bob = Start("bob", 1);
    // Bob was not running when Ann accepted, so he can have learned of it only from the service.
    EXPECT_EQ(std::vector<std::string>{annName}, Ids(bob, "friends"));
    EXPECT_TRUE(Ids(bob, "sent").empty());

    // A third install: Bob's latest players and search leave out Bob himself and his friend Ann.
    const std::string cidName = Start("cid", 1)["prefs"]["Username"];
    bob = Start("bob", 4.5,
                "0.3 click Canvas/MainPanel/StartupPanel/Card/Close\n"
                "0.5 click Canvas/MainPanel/FriendsButton\n"
                "0.7 click Canvas/FriendsPanel/Tabs/Tab4\n"
                "0.9 type Canvas/FriendsPanel/Pages/Search/Word Player\n"
                "1.1 click Canvas/FriendsPanel/Pages/Search/Go\n"
                "1.5 click Canvas/FriendsPanel/ContactButton\n"
                "1.7 type Canvas/FriendsPanel/Contact/Card/Boxes/Mail bob@example.com\n"
                "1.9 type Canvas/FriendsPanel/Contact/Card/Boxes/Subject Night mode looks great\n"
                "2.1 click Canvas/FriendsPanel/Contact/Card/Boxes/Send\n");
    // Three accounts exist by now. Comparing the whole list shows both that Cid is found and that
    // Ann and Bob are left out.
    EXPECT_EQ(std::vector<std::string>{cidName}, Ids(bob, "search"));
    EXPECT_EQ(std::vector<std::string>{cidName}, Ids(bob, "latest"));
    EXPECT_TRUE(Active(bob, std::string(kFriends) + "/Pages/Search/Rows/RowPage0/" + cidName));
    EXPECT_TRUE(Active(bob, std::string(kFriends) + "/Contact/Card/Sent"));
    EXPECT_FALSE(Active(bob, std::string(kFriends) + "/Contact/Card/Boxes"));
    const GameRun contacts = Admin("contacts");
    EXPECT_EQ(0, contacts.status);
    // The tabs and the closing newline are part of the match, so the address and the subject must
    // be whole fields, with nothing after the subject.
    EXPECT_NE(std::string::npos, contacts.out.find("\t2\tbob@example.com\tNight mode looks great\n"))
        << contacts.out;

    EXPECT_EQ(0, StopService()) << "SIGTERM drains and exits 0";
}

// The service is started only to get a config.json with a real address, then stopped so that
// nothing answers there. Start itself checks that the game still exits with 0.
TEST_F(CommunityEndToEnd, WithTheServiceDownTheGamePlaysOnAndSaysSo) {
    StartService();
    StopService();  // the address in the settings now answers nothing
    const json r = Start("solo", 3, "0.5 click Canvas/MainPanel/FriendsButton\n");
    // The default of 0 lets a missing Myid pass as well as a stored 0: either way no account was
    // made.
    EXPECT_EQ(0, r["prefs"].value("Myid", 0));
    EXPECT_FALSE(r["prefs"].contains("hava_sarti"));
    EXPECT_EQ("The community service cannot be reached",
              TextOf(r, std::string(kFriends) + "/Pages/Friends/Status"));
    EXPECT_TRUE(Active(r, kFriends));
    EXPECT_EQ(0, r["game"]["community"]["weather"]["applied"]);
}

}  // namespace
}  // namespace ss::test
