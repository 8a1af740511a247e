#include "servers/common/listen_address.h"

#include <charconv>

namespace ss::server {

std::optional<ListenAddress> ListenAddress::Parse(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    ListenAddress a;
    a.host = text.substr(0, colon);
    if (a.host.front() == '[') {
        if (a.host.size() < 3 || a.host.back() != ']') return std::nullopt;
        a.host = a.host.substr(1, a.host.size() - 2);
    }
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, a.port);
    if (ec != std::errc() || end != last || a.port < 0 || a.port > 65535) return std::nullopt;
    return a;
}

std::string ListenAddress::ToString() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace ss::server
