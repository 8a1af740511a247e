#pragma once
// The service never keeps an install secret itself: only its SHA-256, as 64 hex digits. Equal
// hashes are compared in time that does not depend on where they differ. Any thread.
#include <string>

namespace ss::server {

class SecretHash {
 public:
    static std::string Of(const std::string& secret);
    static bool Same(const std::string& a, const std::string& b);
};

}  // namespace ss::server
