#pragma once
// Reads an application/x-www-form-urlencoded body ("a=1&b=x%20y") into its fields, in order.
// Our own reader, because the HTTP library refuses such bodies above 8 KiB whatever the size cap.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ss::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// '+' is a space and %XX a byte; a malformed escape makes the whole body unreadable (false).
bool ParseFormBody(std::string_view body, FormFields& out);

}  // namespace ss::server
