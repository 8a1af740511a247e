#pragma once
// Text from the community service on its way to the screen: control characters (line breaks,
// escapes, NUL) and broken UTF-8 are dropped, and the result is cut to a length a panel
// can hold, at a character boundary. Pure function, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace ss {

class ShownText {
 public:
    static constexpr size_t kMaxCharacters = 200;
    static std::string Clean(std::string_view text, size_t maxCharacters = kMaxCharacters);
};

}  // namespace ss
