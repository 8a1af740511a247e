#include "servers/common/client_address.h"

#include <algorithm>

namespace ss::server {

namespace {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// An IPv4 or IPv6 address as a proxy writes it: hex digits, dots and colons only.
bool LooksLikeAddress(const std::string& s) {
    if (s.empty() || s.size() > 45) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' ||
               c == ':';
    });
}

}  // namespace

bool ClientAddress::Trusted(const std::string& address) const {
    return std::find(trusted_.begin(), trusted_.end(), address) != trusted_.end();
}

std::string ClientAddress::Of(const std::string& peer, const std::string& forwardedFor) const {
    if (!Trusted(peer) || forwardedFor.empty()) return peer;
    std::vector<std::string> hops;
    for (size_t start = 0;;) {
        const size_t comma = forwardedFor.find(',', start);
        hops.push_back(
            Trim(forwardedFor.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Right to left: each of our proxies appended the address it was talking to.
    for (size_t i = hops.size(); i-- > 0;) {
        if (!LooksLikeAddress(hops[i])) return peer;
        if (!Trusted(hops[i]) || i == 0) return hops[i];
    }
    return peer;
}

}  // namespace ss::server
