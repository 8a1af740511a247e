// The engine's HTTP client against a real server on loopback: answers, form encoding, every
// failure as an error result, transfers that end with their owner, and runs that wait for
// transfers so simulated time stands still while one is out.
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "support/loopback_server.h"
#include "support/self_signed_cert.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// A test component whose routines each await one request and keep the response with the clock
// readings of that moment. `got` stays empty until a routine goes on after its await, so the tests
// take it as the sign of resumption.
class Fetcher : public Behaviour {
 public:
    std::optional<HttpResponse> got;
    uint64_t resumedFrame = 0;
    double resumedRealTime = 0;

    // The url is taken by value so that the coroutine frame owns it. A reference to a temporary,
    // such as the result of web.Url(), would dangle once the routine is suspended.
    Routine Fetch(std::string url) {
        HttpResponse r = co_await Http().Get(url);
        Resumed(std::move(r));
    }
    Routine Post(std::string url, FormFields fields) {
        HttpResponse r = co_await Http().PostForm(url, fields);
        Resumed(std::move(r));
    }

 private:
    // The clocks are read here, inside the resumed routine, because a test looks only after
    // RunFrames has returned and could not tell in which frame the response came.
    void Resumed(HttpResponse r) {
        got = std::move(r);
        resumedFrame = Time::FrameCount();
        resumedRealTime = Time::RealTime();
    }
};
SS_REGISTER(Fetcher, Behaviour) {}

class HttpClientTest : public ::testing::Test {
 protected:
    // Settings are shared by the whole process, so they are cleared on both sides of each test.
    // Otherwise the small body cap and short timeout merged by one test would reach the next.
    HttpClientTest() { Settings::Clear(); }
    ~HttpClientTest() override { Settings::Clear(); }

    // The world owns the component. The reference holds only until its object is destroyed or its
    // scene is replaced.
    Fetcher& Make(const std::string& name = "Fetcher") {
        return *t.world.CreateObject(name).AddComponent<Fetcher>();
    }
    // Runs frames until the fetcher resumed, at most `frames` of them.
    void RunUntilResumed(Fetcher& f, int frames = 600) {
        // Reaching the limit is not reported here, so callers assert `got` afterwards.
        for (int i = 0; i < frames && !f.got; ++i) t.RunFrames(1);
    }

    LoopbackServer web;  // outlives the world, whose client holds connections to it
    TestWorld t;
};

TEST_F(HttpClientTest, GetGivesTheBodyAndStatusInTheFirstFrame) {
    std::string accepted;
    web.server.Get("/results.json", [&](const httplib::Request& req, httplib::Response& res) {
        accepted = req.get_header_value("Accept-Encoding");
        res.set_content("[{\"PLayerName\":\"Ada\"}]", "application/json");  // compressed, as asked
    });
    ASSERT_TRUE(web.Start());
    Fetcher& f = Make();
    f.StartRoutine(f.Fetch(web.Url("/results.json")));
    EXPECT_FALSE(f.got) << "a routine does not resume inside the call that started the request";
    // One frame is enough because the client, by default, holds the frame until the transfer is
    // done.
    t.RunFrames(1);
    ASSERT_TRUE(f.got);
    EXPECT_FALSE(f.got->Failed()) << f.got->ErrorText();
    EXPECT_EQ(200, f.got->status);
    EXPECT_EQ("[{\"PLayerName\":\"Ada\"}]", f.got->body);
    // The client offered gzip itself, while the body compared above is plain text: decoding is the
    // client's work and not the caller's.
    EXPECT_NE(std::string::npos, accepted.find("gzip")) << accepted;
    EXPECT_EQ(1u, f.resumedFrame);
    EXPECT_EQ(0u, Http().InFlight());
}

TEST_F(HttpClientTest, PostFormSendsTheFieldsUrlEncodedInTheirOrder) {
    std::string body, type;
    web.server.Post("/newfile.php", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        type = req.get_header_value("Content-Type");
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(web.Start());
    Fetcher& f = Make();
    f.StartRoutine(
        f.Post(web.Url("/newfile.php"),
               {{"posRot", "1.5x2x-3x"}, {"level", "3"}, {"PLayerName", "A&B =\xc3\xbc+"}, {"Country", ""}}));
    RunUntilResumed(f);
    ASSERT_TRUE(f.got);
    EXPECT_FALSE(f.got->Failed()) << f.got->ErrorText();
    // Fields keep the order of the list and are not sorted. In the third value & becomes %26, the
    // space %20 rather than +, = becomes %3D, the two UTF-8 bytes of the umlaut become %C3%BC, and
    // the literal plus becomes %2B so that it cannot be read as a space.
    EXPECT_EQ("posRot=1.5x2x-3x&level=3&PLayerName=A%26B%20%3D%C3%BC%2B&Country=", body);
    EXPECT_EQ("application/x-www-form-urlencoded", type);
}

TEST_F(HttpClientTest, EveryFailureIsAnErrorResult) {
    web.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Sent compressed in a few bytes: the cap holds for the decoded body.
    web.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(5000, 'x'), "text/plain");
    });
    web.server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        // A chunked answer announces no length, so the cap can only be applied while bytes arrive.
        // Of the five pieces of 1000 bytes, the first just fits and the second goes over.
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            const std::string piece(1000, 'y');
            for (int i = 0; i < 5; ++i) sink.write(piece.data(), piece.size());
            sink.done();
            return true;
        });
    });
    // Redirects to itself without end, so the request finishes only if the client limits how many
    // it follows.
    web.server.Get("/loop",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // A redirect must not lead from http to a local file. The list below also asks for the same
    // file directly.
    web.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    web.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Well beyond the 0.3 s timeout set below, so the client gives up before the answer
        // exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(web.Start());
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort());
    // Merged before the first request of this test, as each case below depends on the cap or the
    // timeout being in force or at least not in its way.
    Settings::Merge({{"http", {{"maxBodyBytes", 1000}, {"timeoutSeconds", 0.3}}}});

    struct Case {
        std::string url;
        bool network;     // a network error rather than an HTTP error status
        std::string say;  // part of the error text
    };
    for (const Case& c :
         {Case{web.Url("/missing"), false, "HTTP 404"}, Case{web.Url("/big"), true, "larger than 1000 bytes"},
          Case{web.Url("/big-chunked"), true, "larger than 1000 bytes"}, Case{web.Url("/loop"), true, ""},
          Case{web.Url("/to-file"), true, ""}, Case{web.Url("/slow"), true, ""},
          Case{closed + "/results.json", true, ""}, Case{"file:///etc/hostname", true, ""},
          Case{"not a url", true, ""}}) {
        SCOPED_TRACE(c.url);
        // Each case gets a new fetcher, since `got` of an earlier one is already set and
        // RunUntilResumed would return at once.
        Fetcher& f = Make();
        f.StartRoutine(f.Fetch(c.url));
        RunUntilResumed(f);
        ASSERT_TRUE(f.got);
        EXPECT_TRUE(f.got->Failed());
        // A 404 is a complete answer from a server, so it counts as failed but not as a network
        // error. The other cases never yield an acceptable answer and must be told apart from it.
        EXPECT_EQ(c.network, f.got->NetworkError()) << f.got->ErrorText();
        EXPECT_NE(std::string::npos, f.got->ErrorText().find(c.say)) << f.got->ErrorText();
        // A transfer that was cut off must not hand out the part that had arrived, such as the
        // first 1000 bytes of the chunked answer.
        if (c.network) {
            EXPECT_TRUE(f.got->body.empty());
        }
        EXPECT_EQ(0u, Http().InFlight());
    }
}

TEST_F(HttpClientTest, TlsPeersAreVerified) {
    // Declared before the server built from it, so it is destroyed after that server.
    SelfSignedCert cert;
    LoopbackServer tls(cert.cert, cert.key);
    tls.server.Get("/results.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[]", "application/json");
    });
    ASSERT_TRUE(tls.Start());
    Fetcher& f = Make();
    // The handler would answer with valid JSON, so the error expected below has to come from the
    // connection and not from the content.
    f.StartRoutine(f.Fetch(tls.Url("/results.json", "https")));
    RunUntilResumed(f);
    ASSERT_TRUE(f.got);
    EXPECT_TRUE(f.got->NetworkError()) << "a self-signed certificate must not be trusted";
    EXPECT_TRUE(f.got->body.empty());
}

// A request out while its owner goes away is removed, and its routine never resumes.
TEST_F(HttpClientTest, ATransferEndsWithItsOwner) {
    std::atomic<int> served{0};
    web.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "text/plain");
        ++served;
    });
    ASSERT_TRUE(web.Start());
    Http().SetWaitForTransfers(false);  // as in the window: the frames go on meanwhile

    enum class Way { Destroy, Deactivate, SceneLoad };
    for (Way way : {Way::Destroy, Way::Deactivate, Way::SceneLoad}) {
        SCOPED_TRACE(static_cast<int>(way));
        Fetcher& f = Make();
        f.StartRoutine(f.Fetch(web.Url("/slow")));
        // The frame only polls here. The server takes 300 ms, so the request is still out when the
        // owner is taken away, which the two assertions below make sure of.
        t.RunFrames(1);
        ASSERT_EQ(1u, Http().InFlight());
        ASSERT_FALSE(f.got);
        // After Destroy or the scene load neither `o` nor `f` may be used; only the Deactivate
        // branch goes on using them.
        Object& o = f.GetObject();
        switch (way) {
            case Way::Destroy:
                t.world.Destroy(o);
                break;
            case Way::Deactivate:
                o.SetActive(false);
                break;
            case Way::SceneLoad:
                t.world.LoadSceneJson(R"({"objects": []})");
                break;
        }
        // No frame runs between the switch and this check: the transfer has to be gone when the
        // call that ended its owner returns.
        EXPECT_EQ(0u, Http().InFlight());
        if (way == Way::Deactivate) {
            // Activating again does not bring the request back.
            o.SetActive(true);
            // The simulated time may pass much faster than real time, so the real sleep of 400 ms
            // outlasts the server's 300 ms. The two frames after it give a late answer the chance
            // to be delivered.
            t.RunFor(0.6);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            t.RunFrames(2);
            EXPECT_FALSE(f.got);
            // Unlike the other two ways, deactivating leaves the object in the world, so it is
            // removed by hand before the next round.
            t.world.Destroy(o);
        }
    }
    t.RunFrames(1);
    EXPECT_EQ(0u, Http().InFlight());
}

TEST_F(HttpClientTest, WaitingRunsKeepSimulatedTimeStillWhileATransferIsOut) {
    web.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(web.Start());
    ASSERT_TRUE(Http().WaitsForTransfers()) << "the default outside the window";
    const double dt = 1.0 / 60.0;
    Fetcher& f = Make();
    f.StartRoutine(f.Fetch(web.Url("/slow")));
    // Returns only once the answer is in, although it steps a single frame.
    t.RunFrames(1, dt);
    ASSERT_TRUE(f.got);
    EXPECT_EQ("late", f.got->body);
    EXPECT_EQ(1u, f.resumedFrame);
    EXPECT_DOUBLE_EQ(dt, f.resumedRealTime) << "300 ms of server time, one frame of simulated time";

    // Polling only: the same request takes many frames of (simulated) time.
    Http().SetWaitForTransfers(false);
    // A second fetcher is needed because `f.got` is already set.
    Fetcher& g = Make("Polled");
    g.StartRoutine(g.Fetch(web.Url("/slow")));
    int frames = 0;
    // With at least 5 ms of real time per frame, a 300 ms answer takes up to about 60 frames. The
    // lower bound of 10 below leaves room for slow machines, and the cap of 1000 ends the loop if
    // no answer comes.
    while (!g.got && frames < 1000) {
        t.RunFrames(1, dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++frames;
    }
    ASSERT_TRUE(g.got);
    EXPECT_EQ("late", g.got->body);
    EXPECT_GT(frames, 10);
}

}  // namespace
}  // namespace ss::test
