#pragma once
// A motion text as stored by the SQLite store: half its size, since a text that passed the
// upload checks is written with 16 symbols only (digits, '.', '-', '+', 'e', 'E' and the 'x'
// between values), two to a byte. The served text is the uploaded one, byte for byte.
#include <optional>
#include <string>
#include <string_view>

namespace ss::server {

// The packed form; none when the text holds a symbol outside the 16 (it is then kept as text).
std::optional<std::string> PackMotionText(std::string_view text);
// The text back; false for bytes that are not a packed form.
bool UnpackMotionText(std::string_view packed, std::string& text);

}  // namespace ss::server
