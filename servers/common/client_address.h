#pragma once
// Who sent a request. Behind our reverse proxy every request arrives from the proxy, so per-
// address limits would lump all players together; the proxy appends the address it saw to
// X-Forwarded-For. That header is believed only when the peer is one of the proxies named in the
// setting "trustedProxies", and only as far as the proxies go: entries further left were written
// by the client and prove nothing.
#include <string>
#include <vector>

namespace ss::server {

class ClientAddress {
 public:
    explicit ClientAddress(std::vector<std::string> trustedProxies) : trusted_(std::move(trustedProxies)) {}

    // The peer's address, or, when the peer is a trusted proxy, the nearest address in
    // `forwardedFor` that is not one of ours. A header that is malformed there gives the peer.
    std::string Of(const std::string& peer, const std::string& forwardedFor) const;

 private:
    bool Trusted(const std::string& address) const;

    std::vector<std::string> trusted_;
};

}  // namespace ss::server
