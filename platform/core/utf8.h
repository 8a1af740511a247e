#pragma once
// UTF-8 checks for text that comes from outside (typed names, files, the store): what is saved
// or written out as JSON must be valid UTF-8.
#include <string>
#include <string_view>

namespace ss {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The text with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace ss
