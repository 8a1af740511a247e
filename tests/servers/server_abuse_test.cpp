// Both server programs, run as deployed, under abuse from loopback: hundreds of idle and slow
// (headers dribbled) connections while a normal client is served, idle connections closed at the
// read timeout; bodies that are too large, not forms or broken, refused with nothing stored; and
// names and fields of hostile text (SQL, quotes, wildcards, markup, control characters, bytes
// that are not UTF-8) either refused or stored and served back as the very same text, never
// raw bytes and with no effect on other rows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "protocol/community_answer.h"
#include "support/server_process.h"

namespace ss::test {
namespace {

constexpr int kReadTimeoutSeconds = 1;
constexpr int kIdle = 100, kSlow = 100;
const std::string kForm = "application/x-www-form-urlencoded";
const std::string kSample = "1.5x2x-3x0x0x0x1x7x";

std::string Count(const std::string& dbPath, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "no database";
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// Well-formed UTF-8 without control characters (a closing line break aside): what may be
// served as text. Overlong two-byte forms and C1 controls count as not clean.
bool CleanText(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (extra > 3 || s.size() - i <= extra || c == 0xC0 || c == 0xC1) return false;
        if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;
        i += extra + 1;
    }
    return true;
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True once the server has closed the connection (end of stream or reset) by `end`.
bool ClosedBy(int fd, std::chrono::steady_clock::time_point end) {
    pollfd p{fd, POLLIN, 0};
    while (std::chrono::steady_clock::now() < end) {
        if (poll(&p, 1, 100) > 0) {
            char buf[512];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

struct Bad {
    std::string what;
    std::string path;
    std::string contentType;
    std::string body;
    int status;
    std::string answer;  // part of the answer
};

// A text sent where the server takes one, and whether it must be taken.
struct Hostile {
    std::string what;
    std::string text;
    bool taken;
};

struct Program {
    std::string name;
    std::string path;
    std::string dbFile;
    std::string probe;       // a GET a player's game makes
    std::string storedRows;  // SQL: rows written by players
    std::vector<Bad> bad;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const std::vector<Hostile> kHostile = {
    {"an SQL statement", "Bo'); DROP TABLE x;--", true},
    {"quotes", "\"Ann\" OR \"1\"=\"1", true},
    {"wildcards and a backslash", "a%_*\\", true},
    {"markup", "<b>Ann</b>&amp;", true},
    {"letters of other scripts", "Çağla 李 e\xcc\x81", true},
    {"a control character", "Ann\x01", false},
    {"a line break", "Ann\r\nBo", false},
    {"bytes that are not UTF-8", "Ann\xff\xfe\xc3", false},
    {"an overlong slash", "Ann\xc0\xaf", false},
    {"a C1 control character", "Ann\xc2\x85", false},
};

class ServerAbuse : public ::testing::TestWithParam<Program> {
 protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ss_abuse_" + GetParam().name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string config = (dir / "settings.json").string();
        std::ofstream(config) << nlohmann::json{
            {"readTimeoutSeconds", kReadTimeoutSeconds},
            {"maxBodyBytes", 64 * 1024},
            {"uploadsPerMinute", 0},
            {"ratePerMinute", 0}}.dump();
        server = std::make_unique<ServerProcess>(GetParam().path, (dir / "data").string(),
                                                 std::vector<std::string>{"--config", config});
        ASSERT_TRUE(server->Start());
        dbPath = (dir / "data" / GetParam().dbFile).string();
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(dir);
    }
    httplib::Client Client() {
        httplib::Client c("127.0.0.1", server->port);
        c.set_connection_timeout(2);
        c.set_read_timeout(3);
        return c;
    }

    std::filesystem::path dir;
    std::string dbPath;
    std::unique_ptr<ServerProcess> server;
};

TEST_P(ServerAbuse, IdleAndSlowConnectionsLeaveOthersServedAndIdleOnesAreClosed) {
    std::vector<int> idle, slow;
    const auto opened = std::chrono::steady_clock::now();
    for (int i = 0; i < kIdle; ++i) idle.push_back(Connect(server->port));
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(Connect(server->port));
        const std::string start = "POST " + GetParam().probe + " HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        send(slow.back(), start.data(), start.size(), MSG_NOSIGNAL);
    }
    for (int fd : idle) ASSERT_GE(fd, 0);
    for (int fd : slow) ASSERT_GE(fd, 0);
    // While the slow ones dribble a byte of their header at a time, a player's requests get answers.
    for (int round = 0; round < 6; ++round) {
        for (int fd : slow) send(fd, "a", 1, MSG_NOSIGNAL);
        httplib::Client c = Client();
        auto live = c.Get("/livez");
        ASSERT_TRUE(live) << "no answer beside " << kIdle << " idle and " << kSlow << " slow connections";
        EXPECT_EQ(200, live->status);
        auto probe = c.Get(GetParam().probe.c_str());
        ASSERT_TRUE(probe);
        EXPECT_EQ(200, probe->status);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The idle ones are closed once they have been silent for the read timeout (a second here),
    // well before the slack given below.
    int closed = 0;
    const auto deadline = opened + std::chrono::seconds(kReadTimeoutSeconds + 3);
    for (int fd : idle) closed += ClosedBy(fd, deadline);
    EXPECT_EQ(kIdle, closed) << "idle connections the server kept open";
    for (int fd : idle) close(fd);
    for (int fd : slow) close(fd);
    auto after = Client().Get("/livez");
    ASSERT_TRUE(after);
    EXPECT_EQ(200, after->status);
}

TEST_P(ServerAbuse, BadBodiesAreRefusedAndNothingIsStored) {
    for (const Bad& b : GetParam().bad) {
        SCOPED_TRACE(b.what);
        auto r = Client().Post(b.path.c_str(), {{protocol::kSecretHeader, "a-secret-of-this-install"}},
                               b.body, b.contentType.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(b.status, r->status) << r->body;
        EXPECT_NE(std::string::npos, r->body.find(b.answer)) << r->body;
    }
    // A body far past the cap, announced but never sent, is refused on its length alone.
    const int fd = Connect(server->port);
    const std::string head = "POST " + GetParam().bad.front().path +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: " + kForm +
                             "\r\nContent-Length: 999999999999\r\n\r\n";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    char buf[256] = {};
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 3000), 0);
    EXPECT_EQ(0, std::string(buf, static_cast<size_t>(std::max<ssize_t>(0, recv(fd, buf, sizeof buf - 1, 0))))
                     .rfind("HTTP/1.1 413", 0));
    close(fd);
    EXPECT_EQ("0", Count(dbPath, GetParam().storedRows));
}

// The recording server takes free text in the player's name only; the other fields are checked
// against their forms (see the upload table of the recording server's own tests).
TEST_P(ServerAbuse, HostileTextIsRefusedOrServedBackAsTheSameText) {
    const bool recording = GetParam().name == "recording";
    int taken = 0;
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        httplib::Client c = Client();
        if (recording) {
            auto r = c.Post(
                "/newfile.php",
                httplib::Params{
                    {"posRot", kSample}, {"level", "3"}, {"PLayerName", h.text}, {"Country", "English"}});
            ASSERT_TRUE(r);
            EXPECT_EQ(h.taken ? 200 : 400, r->status) << r->body;
            taken += r->status == 200;
            continue;
        }
        // An account under the text, a search for it, a message and a friend request carrying it.
        const httplib::Headers me = {{protocol::kSecretHeader, "the-secret-of-install-" + h.what}};
        const std::string name = httplib::detail::encode_query_param(h.text);
        auto made = c.Post(("/multi/bl_my_id.php?myname=" + name).c_str(), me, "", kForm.c_str());
        ASSERT_TRUE(made);
        EXPECT_EQ(h.taken, made->body.rfind("Login Done,", 0) == 0) << made->body;
        taken += made->body.rfind("Login Done,", 0) == 0;
        const std::string id = made->body.substr(made->body.find(',') + 1);
        auto found = c.Post("/multi/bl_arama.php", me, "key=" + name, kForm.c_str());
        ASSERT_TRUE(found);
        if (h.taken) {
            EXPECT_NE(std::string::npos, found->body.find("," + h.text + ",")) << found->body;
        }
        for (const std::string& form :
             {"myid=" + id + "&mail=" + name + "&subject=" + name, "myid=" + id + "&name=" + name})
            for (const char* path : {"/multi/bl_mesaj_gonder.php", "/multi/bl_ekle.php"}) {
                auto r = c.Post(path, me, form, kForm.c_str());
                ASSERT_TRUE(r);
                EXPECT_TRUE(CleanText(r->body)) << path << ": " << r->body;
            }
    }
    EXPECT_EQ(std::to_string(taken),
              Count(dbPath, recording ? "SELECT count(*) FROM recordings" : "SELECT count(*) FROM players"));
    if (!recording) {
        // One message for each account, its mail and subject the text; no request to oneself.
        EXPECT_EQ(std::to_string(taken), Count(dbPath, "SELECT count(*) FROM contacts"));
        EXPECT_EQ("0", Count(dbPath, "SELECT count(*) FROM friend_requests"));
    }
    // What is served is clean text holding each name that was taken, byte for byte.
    auto served = Client().Get(GetParam().probe.c_str());
    ASSERT_TRUE(served);
    EXPECT_TRUE(CleanText(served->body)) << served->body;
    std::vector<std::string> names;
    if (recording) {
        for (const auto& r : nlohmann::json::parse(served->body)) names.push_back(r.value("PLayerName", ""));
    } else {
        for (const auto& r : protocol::ReadRecords(protocol::SplitAnswer(served->body)))
            names.push_back(r.name);
    }
    for (const Hostile& h : kHostile)
        if (h.taken) {
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), h.text)) << h.what;
        }
}

const std::string kTooLarge(70 * 1024, 'a');

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerAbuse,
    ::testing::Values(
        Program{
            "recording",
            SS_RECORDING_SERVER,
            "recordings.sqlite3",
            "/results.json",
            "SELECT count(*) FROM recordings",
            {{"a form past the size cap", "/newfile.php", kForm, "posRot=" + kTooLarge, 413, "too large"},
             {"a broken escape", "/newfile.php", kForm, "posRot=%zz&level=3", 400, "URL-encoded"},
             {"a cut escape", "/newfile.php", kForm, "level=3&PLayerName=%4", 400, "URL-encoded"},
             {"JSON", "/newfile.php", "application/json", R"({"posRot": "1x2x3x0x0x0x1x7x"})", 400, "form"},
             {"broken JSON", "/newfile.php", "application/json", R"({"posRot": )", 400, "form"},
             {"a form without its fields", "/newfile.php", kForm, "a=b&&=&c", 400, "missing field"},
             {"a first-game form past the cap", "/recorder.php", kForm, "posRot=" + kTooLarge, 413,
              "too large"}}},
        Program{
            "community",
            SS_COMMUNITY_SERVER,
            "community.sqlite",
            "/multi/bl_son_20.php",
            "SELECT (SELECT count(*) FROM players) + (SELECT count(*) FROM contacts) + "
            "(SELECT count(*) FROM friend_requests)",
            {{"a message past the size cap", "/multi/bl_mesaj_gonder.php", kForm,
              "myid=0&mail=a%40b&subject=" + kTooLarge, 413, ""},
             {"a broken escape", "/multi/bl_mesaj_gonder.php", kForm, "myid=%zz&mail=%&subject=%4", 200,
              "Unknown player"},
             {"JSON", "/multi/bl_mesaj_gonder.php", "application/json",
              R"({"myid": 0, "mail": "a@b", "subject": "hi"})", 200, "Unknown player"},
             {"a form without its fields", "/multi/bl_ekle.php", kForm, "a=b&&=&c", 200, "Unknown player"},
             {"a request for someone else", "/multi/bl_ekle.php", kForm, "myid=1&name=Ann", 200,
              "Not your account"}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ss::test
