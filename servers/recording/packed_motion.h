#pragma once
// A motion text as stored by the SQLite store: half its size, since a text that passed the
// upload checks is written with 16 symbols only (digits, '.', '-', '+', 'e', 'E' and the 'x'
// between values), two to a byte; or, for the texts the game writes, the digit form below.
// The served text is the uploaded one, byte for byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/motion_sample.h"

namespace ss::server {

// The packed form; none when the text holds a symbol outside the 16 (it is then kept as text).
std::optional<std::string> PackMotionText(std::string_view text);
// A smaller packed form, about three quarters of the one above, for the texts the game writes:
// values of at most 9 digits, a '.' only with digits after it, an exponent only as "E+dd" or
// "E-dd", each value followed by 'x'. A value is its sign, its shape (digits before and after
// the point, the exponent: one bit when it is the shape of the value 8 places before, the same
// part of the sample before) and its digits as one number in as few bits as their count needs.
// None for any other text, which takes the form above.
std::optional<std::string> PackMotionDigits(std::string_view text);
// The digit form and the samples of an upload text in one pass, the samples as
// protocol::ParseUploadText reads them; none when that would refuse the text (it then tells why)
// or the text is not of the digit form.
std::optional<std::string> ReadMotionDigits(std::string_view text,
                                            std::vector<protocol::MotionSample>& samples);
// The text back from either form; false for bytes that are neither.
bool UnpackMotionText(std::string_view packed, std::string& text);

}  // namespace ss::server
