#pragma once
// Where a server listens: "HOST:PORT" ("127.0.0.1:8421", "[::1]:8421"). Loopback unless told.
#include <optional>
#include <string>

namespace ss::server {

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port

    // Null for a text that is not HOST:PORT with a port from 0 to 65535.
    static std::optional<ListenAddress> Parse(const std::string& text);
    std::string ToString() const;
};

}  // namespace ss::server
