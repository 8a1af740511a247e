// What both servers share, against real HTTP on loopback and a real SQLite file: the listen
// address, the health routes, the access log, request limits, draining on stop, the rate
// limiter and the prepared-statement helpers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "servers/common/form_body.h"
#include "servers/common/http_app.h"
#include "servers/common/listen_address.h"
#include "servers/common/rate_limiter.h"
#include "servers/common/sqlite_db.h"

namespace ss::server {
namespace {

// Each row gives a text, whether it parses, and the parts expected. The rows fix the edges: ports
// 0 and 65535 are in range, 65536 and -1 are not, and a trailing letter as in "80x" spoils the
// number. An IPv6 host comes back without its brackets, so "[::1]:80" gives "::1", and a bracket
// left open is refused.
TEST(ListenAddress, ParsesHostAndPort) {
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        int port;
    };
    for (const Case& c :
         {Case{"127.0.0.1:8421", true, "127.0.0.1", 8421}, Case{"0.0.0.0:0", true, "0.0.0.0", 0},
          Case{"[::1]:80", true, "::1", 80}, Case{"localhost:65535", true, "localhost", 65535},
          Case{"127.0.0.1", false, "", 0}, Case{":80", false, "", 0}, Case{"h:", false, "", 0},
          Case{"h:65536", false, "", 0}, Case{"h:-1", false, "", 0}, Case{"h:80x", false, "", 0},
          Case{"[::1:80", false, "", 0}}) {
        SCOPED_TRACE(c.text);
        auto a = ListenAddress::Parse(c.text);
        ASSERT_EQ(c.ok, a.has_value());
        // A refused row has nothing to compare; its host and port are only fillers.
        if (!a) continue;
        EXPECT_EQ(c.host, a->host);
        EXPECT_EQ(c.port, a->port);
    }
}

// The rows fix the decoding: "+" is a space, a real plus travels as %2B, and hex digits may be
// upper or lower case. The empty piece in "&&" is skipped, while "flag" without "=" is a field
// with an empty value. An escape with a bad digit or one cut short, such as "%4" or "%", fails the
// whole body.
TEST(FormBody, ReadsFieldsInOrderAndRefusesBrokenEscapes) {
    struct Case {
        std::string body;
        bool ok;
        FormFields fields;
    };
    for (const Case& c :
         {Case{"a=1&b=x%20y+z", true, {{"a", "1"}, {"b", "x y z"}}},
          Case{"posRot=1x2x&&empty=&flag", true, {{"posRot", "1x2x"}, {"empty", ""}, {"flag", ""}}},
          Case{"n=%C3%A7%26%3D", true, {{"n", "\xc3\xa7&="}}}, Case{"", true, {}}, Case{"a=%G1", false, {}},
          Case{"a=%4", false, {}}, Case{"a=%", false, {}},
          Case{"m=1.5E%2B07x++2%2b%41", true, {{"m", "1.5E+07x  2+A"}}},
          Case{"+%41+", true, {{" A ", ""}}}}) {
        SCOPED_TRACE(c.body);
        FormFields got;
        EXPECT_EQ(c.ok, ParseFormBody(c.body, got));
        // The fields are compared only on success, so what a failed parse leaves in the output
        // stays unspecified.
        if (c.ok) {
            EXPECT_EQ(c.fields, got);
        }
    }
}

TEST(ServerOptions, DefaultsToLoopbackAndRejectsUnknownFlags) {
    std::string error;
    char prog[] = "server";
    // An argument count of 1 means the program name alone, so the port in the result comes from
    // the default passed in, 8421.
    char* none[] = {prog};
    auto o = ServerOptions::Parse(1, none, 8421, error);
    ASSERT_TRUE(o);
    EXPECT_EQ("127.0.0.1:8421", o->listen.ToString());
    // The arguments are arrays and not literals because argv needs pointers to writable
    // characters.
    char bad[] = "--frobnicate";
    char* withBad[] = {prog, bad};
    EXPECT_FALSE(ServerOptions::Parse(2, withBad, 8421, error));
    // The error has to name the flag, or whoever starts the server can't tell which argument was
    // wrong.
    EXPECT_NE(std::string::npos, error.find("--frobnicate"));
    char listen[] = "--listen";
    char junk[] = "nowhere";
    // The flag is known here, but its value has no port, so parsing the address fails and takes
    // the options down with it.
    char* withJunk[] = {prog, listen, junk};
    EXPECT_FALSE(ServerOptions::Parse(3, withJunk, 8421, error));
}

TEST(RateLimiter, AllowsABurstThenRefillsPerAddress) {
    using namespace std::chrono_literals;
    RateLimiter limiter(60, 3);  // one a second, three at once
    // Every call is handed its time, so the test needs no sleeping and can't be upset by a slow
    // machine.
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", t0));
    EXPECT_FALSE(limiter.Allow("10.0.0.1", t0));
    EXPECT_TRUE(limiter.Allow("10.0.0.2", t0)) << "another address has its own bucket";
    // At one a second, 500 ms earns half a request, which is not enough. By 1500 ms one and a half
    // have been earned: the first call spends one, and the half left over refuses the second call
    // at the same instant.
    EXPECT_FALSE(limiter.Allow("10.0.0.1", t0 + 500ms));
    EXPECT_TRUE(limiter.Allow("10.0.0.1", t0 + 1500ms));
    EXPECT_FALSE(limiter.Allow("10.0.0.1", t0 + 1500ms));

    // A rate of 0 switches the limit off, and the burst of 0 doesn't matter then: a hundred calls
    // at one instant all pass.
    RateLimiter off(0, 0);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Allow("10.0.0.1", t0));
}

TEST(RateLimiter, ForgetsQuietAddresses) {
    using namespace std::chrono_literals;
    RateLimiter limiter(60, 2);
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 5000; ++i)
        limiter.Allow("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), t0);
    // Ten seconds at one a second more than refill a burst of 2, so forgetting the old addresses
    // takes nothing from them. This call comes from a new address, and by the time it returns they
    // must be gone.
    limiter.Allow("10.9.9.9", t0 + 10s);
    EXPECT_LT(limiter.Tracked(), 10u);
}

class HttpAppTest : public ::testing::Test {
 protected:
    HttpAppTest() {
        // Port 0 lets the system pick a free port, so test runs side by side don't collide.
        options.listen.port = 0;
        // Small enough that the 5000-byte body sent below goes over it.
        options.settings["maxBodyBytes"] = 1000;
        log = std::tmpfile();
    }
    ~HttpAppTest() override { std::fclose(log); }
    // Flushes and rewinds before reading, since the app writes through this same stream. Call it
    // after Stop(), when no request can still be adding its line.
    std::string LogText() {
        std::fflush(log);
        std::rewind(log);
        std::stringstream s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) s.write(buf, static_cast<std::streamsize>(n));
        return s.str();
    }
    // Call it after Bind(): with port 0 asked for, the real port is known only then. Without
    // keep-alive each request has its own connection.
    httplib::Client Client(const HttpApp& app) {
        httplib::Client c("127.0.0.1", app.Port());
        c.set_keep_alive(false);
        return c;
    }

    ServerOptions options;
    std::FILE* log = nullptr;
};

TEST_F(HttpAppTest, HealthRoutesAndOneLogLineARequest) {
    // The readiness check captures this by reference, so changing it later turns the same running
    // server from 200 to 503. It is declared before the app and so outlives it.
    bool storageUp = true;
    HttpApp app("test-server", options);
    app.SetAccessLog(log);
    app.SetReadiness([&] { return storageUp; });
    std::string error;
    ASSERT_TRUE(app.Bind(error)) << error;
    app.Start();
    httplib::Client c = Client(app);
    auto live = c.Get("/livez");
    ASSERT_TRUE(live);
    EXPECT_EQ(200, live->status);
    auto ready = c.Get("/readyz?token=s3cret");
    ASSERT_TRUE(ready);
    EXPECT_EQ(200, ready->status);
    storageUp = false;
    ready = c.Get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(503, ready->status);
    auto missing = c.Get("/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(404, missing->status);
    auto big = c.Post("/livez", std::string(5000, 'x'), "text/plain");
    ASSERT_TRUE(big);
    EXPECT_EQ(413, big->status) << "a body over the cap is refused";
    app.Stop();

    // Each request may be served by another worker thread, so the lines can come in any order.
    const std::string text = LogText();
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Five requests were sent, and the 404 and the 413 count too: a refused request still leaves
    // its line.
    ASSERT_EQ(5u, lines.size()) << text;
    const auto logged = [&](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_EQ(1, logged(" 127.0.0.1 GET /livez 200 ")) << text;
    EXPECT_EQ(1, logged(" GET /readyz 503 ")) << text;
    EXPECT_EQ(1, logged(" GET /nothing-here 404 ")) << text;
    EXPECT_EQ(std::string::npos, text.find("s3cret")) << "query strings are never logged";
}

TEST_F(HttpAppTest, StoppingLetsTheRequestsInFlightFinish) {
    HttpApp app("test-server", options);
    app.SetAccessLog(nullptr);
    // The route sleeps 300 ms and Stop() is called after about 100, so the request is caught
    // halfway through.
    app.Server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("done", "text/plain");
    });
    std::string error;
    ASSERT_TRUE(app.Bind(error)) << error;
    app.Start();
    // Written by the client thread and read only after join(). If no answer comes, status stays 0
    // and the check fails.
    int status = 0;
    std::string body;
    std::thread client([&] {
        httplib::Client c = Client(app);
        if (auto r = c.Get("/slow")) {
            status = r->status;
            body = r->body;
        }
    });
    // Gives the request time to reach the handler; stopping sooner could find nothing in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.Stop();
    client.join();
    EXPECT_EQ(200, status);
    EXPECT_EQ("done", body);
    httplib::Client late = Client(app);
    late.set_connection_timeout(1);
    EXPECT_FALSE(late.Get("/livez")) << "nothing is accepted once stopped";
}

TEST(SqliteDb, WalFileAndBoundValuesNeverSpliced) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ss_sqlite_db_test" / "nested";
    // Removes what an earlier run left, including the parent, so Open() has to make both
    // directories itself.
    std::filesystem::remove_all(dir.parent_path());
    SqliteDb db;
    std::string error;
    ASSERT_TRUE(db.Open((dir / "store.sqlite3").string(), error)) << error;
    auto lock = db.Lock();
    SqliteStatement mode = db.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ("wal", mode.Text(0));
    ASSERT_TRUE(db.Exec("CREATE TABLE t (name TEXT NOT NULL, level INTEGER NOT NULL)", &error)) << error;
    // Spliced into the SQL, the quote would end the string and the rest would drop the table.
    // Bound as a value, it must come back letter for letter.
    const std::string hostile = "Robert'); DROP TABLE t;--";
    SqliteStatement insert = db.Prepare("INSERT INTO t (name, level) VALUES (?, ?)");
    ASSERT_TRUE(insert.Bind(1, hostile).Bind(2, int64_t{7}).Run()) << insert.Error();
    // Makes the prepared statement ready to run again with new values.
    insert.Reset();
    ASSERT_TRUE(insert.Bind(1, std::string("two")).Bind(2, int64_t{8}).Run());
    SqliteStatement read = db.Prepare("SELECT name, level FROM t ORDER BY level");
    ASSERT_TRUE(read.Step());
    // Columns are read from 0, while the parameters above are bound from 1.
    EXPECT_EQ(hostile, read.Text(0));
    EXPECT_EQ(7, read.Int(1));
    ASSERT_TRUE(read.Step());
    // Step() gives false at the end of the rows and also on an error; Failed() tells the two
    // apart.
    EXPECT_FALSE(read.Step());
    EXPECT_FALSE(read.Failed());
    EXPECT_TRUE(db.Ping());
    // Bad SQL gives a statement that isn't valid, and running it merely returns false.
    SqliteStatement broken = db.Prepare("SELEKT nothing");
    EXPECT_FALSE(broken.Valid());
    EXPECT_FALSE(broken.Run());
    lock.unlock();
    std::filesystem::remove_all(dir.parent_path());
}

// Two server processes started together on a new file both open it: when both switch it to WAL
// at the same moment, one of them waits for the other instead of giving up.
TEST(SqliteDb, TwoProcessesOpeningOneNewFileAtOnceBothOpenIt) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ss_sqlite_db_race";
    // Whether the two really collide is a matter of timing, so it is tried twenty times, each on a
    // new file.
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove_all(dir);
        const std::string path = (dir / "store.sqlite3").string();
        // The pipe is the starting gate: each child blocks reading one byte until the parent
        // writes two, one for each.
        int go[2];
        ASSERT_EQ(0, pipe(go));
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            if (child == 0) {
                char byte;
                close(go[1]);
                const bool started = read(go[0], &byte, 1) == 1;
                SqliteDb db;
                std::string error;
                // _exit skips the exit handlers and buffered output the child inherited from the
                // test process; the exit code is its only report.
                _exit(started && db.Open(path, error) ? 0 : 1);
            }
        }
        close(go[0]);
        ASSERT_EQ(2, write(go[1], "gg", 2));  // both let go at once
        close(go[1]);
        for (pid_t child : children) {
            // -1 doesn't read as a normal exit, so a failed waitpid() fails the round as well.
            int status = -1;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ss::server
