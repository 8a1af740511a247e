// The client address behind our reverse proxy: X-Forwarded-For is believed from our proxies
// only, and only the hops they wrote.
#include "servers/common/client_address.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ss::server
