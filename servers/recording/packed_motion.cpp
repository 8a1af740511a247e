#include "servers/recording/packed_motion.h"

#include <array>
#include <cstdint>

namespace ss::server {

namespace {
// The 16 symbols, in the order of their 4-bit codes. A packed form is one byte that says
// whether the last byte's low half is a filler (1) or a symbol (0), then two symbols a byte.
constexpr std::string_view kSymbols = "0123456789.-+eEx";
static_assert(kSymbols.size() == 16);

constexpr std::array<int8_t, 256> Codes() {
    std::array<int8_t, 256> codes{};
    for (int8_t& c : codes) c = -1;
    for (size_t i = 0; i < kSymbols.size(); ++i)
        codes[static_cast<unsigned char>(kSymbols[i])] = static_cast<int8_t>(i);
    return codes;
}
constexpr std::array<int8_t, 256> kCodes = Codes();

// The packed byte of every pair of symbols, by the two bytes of text; -1 where either is not a
// symbol. One look-up a byte of output.
const std::array<int16_t, 1 << 16>& PairCodes() {
    static const std::array<int16_t, 1 << 16> table = [] {
        std::array<int16_t, 1 << 16> t;
        t.fill(-1);
        for (size_t hi = 0; hi < kSymbols.size(); ++hi)
            for (size_t lo = 0; lo < kSymbols.size(); ++lo)
                t[static_cast<unsigned char>(kSymbols[hi]) << 8 | static_cast<unsigned char>(kSymbols[lo])] =
                    static_cast<int16_t>(hi << 4 | lo);
        return t;
    }();
    return table;
}
}  // namespace

std::optional<std::string> PackMotionText(std::string_view text) {
    const std::array<int16_t, 1 << 16>& pairs = PairCodes();
    std::string packed(1 + (text.size() + 1) / 2, '\0');
    packed[0] = static_cast<char>(text.size() % 2);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = packed.data() + 1;
    // An unknown symbol's code is negative, which the OR of all codes shows once at the end
    // rather than a test per byte.
    int bad = 0;
    const size_t whole = text.size() / 2;
    for (size_t i = 0; i < whole; ++i) {
        const int code = pairs[in[2 * i] << 8 | in[2 * i + 1]];
        bad |= code;
        out[i] = static_cast<char>(code);
    }
    if (text.size() % 2) {
        const int code = kCodes[in[text.size() - 1]];
        bad |= code;
        out[whole] = static_cast<char>(code << 4);
    }
    if (bad < 0) return std::nullopt;
    return packed;
}

bool UnpackMotionText(std::string_view packed, std::string& text) {
    text.clear();
    if (packed.empty() || static_cast<unsigned char>(packed[0]) > 1) return false;
    const bool filler = packed[0] == 1;
    if (filler && packed.size() < 2) return false;
    const size_t length = (packed.size() - 1) * 2 - (filler ? 1 : 0);
    text.resize(length);
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(packed[1 + i / 2]);
        text[i] = kSymbols[i % 2 ? byte & 0x0F : byte >> 4];
    }
    // A filler is written as 0; anything else there is not a form we wrote.
    return !filler || (static_cast<unsigned char>(packed.back()) & 0x0F) == 0;
}

}  // namespace ss::server
