// The client address behind our reverse proxy: X-Forwarded-For is believed from our proxies
// only, and only the hops they wrote.
#include "servers/common/client_address.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "servers/common/http_app.h"

namespace ss::server {
namespace {

TEST(ClientAddress, BelievesOnlyTheHopsOurProxiesWrote) {
    const ClientAddress address({"127.0.0.1", "10.0.0.5"});
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"198.51.100.7", "", "198.51.100.7"},                  // straight in
        {"198.51.100.7", "203.0.113.1", "198.51.100.7"},       // not our proxy: header ignored
        {"127.0.0.1", "", "127.0.0.1"},                        // our proxy, no header
        {"127.0.0.1", "203.0.113.1", "203.0.113.1"},           // our proxy
        {"127.0.0.1", "6.6.6.6, 203.0.113.1", "203.0.113.1"},  // the client's own entry is not believed
        {"127.0.0.1", "6.6.6.6,203.0.113.1 , 10.0.0.5", "203.0.113.1"},  // two of our proxies in a row
        {"127.0.0.1", "2001:db8::1", "2001:db8::1"},                     // IPv6
        {"127.0.0.1", "10.0.0.5", "10.0.0.5"},                           // only proxies: the first
        {"127.0.0.1", "6.6.6.6, not-an-address", "127.0.0.1"},           // malformed where it counts
        {"127.0.0.1", "6.6.6.6, ", "127.0.0.1"},
        {"127.0.0.1", ",10.0.0.5", "127.0.0.1"},
        {"127.0.0.1", ",,,", "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(address.Of(c.peer, c.forwardedFor), c.client) << c.peer << " / " << c.forwardedFor;
}

TEST(ClientAddress, WithoutTrustedProxiesThePeerIsTheClient) {
    const ClientAddress address({});
    EXPECT_EQ(address.Of("127.0.0.1", "203.0.113.1"), "127.0.0.1");
}

// Over real HTTP: what every handler (and the rate limits in them) sees as the address.
TEST(ClientAddress, HandlersSeeThePlayerBehindATrustedProxyOnly) {
    for (const bool trusted : {true, false}) {
        ServerOptions options;
        options.listen.port = 0;
        if (trusted) options.settings = {{"trustedProxies", {"127.0.0.1"}}};
        HttpApp app("test", options);
        app.SetAccessLog(nullptr);
        app.Server().Get("/who", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.remote_addr, "text/plain");
        });
        std::string error;
        ASSERT_TRUE(app.Bind(error)) << error;
        app.Start();
        httplib::Client c("127.0.0.1", app.Port());
        auto r = c.Get("/who", {{"X-Forwarded-For", "6.6.6.6, 203.0.113.9"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(trusted ? "203.0.113.9" : "127.0.0.1", r->body);
        app.Stop();
    }
}

}  // namespace
}  // namespace ss::server
