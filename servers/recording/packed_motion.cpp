#include "servers/recording/packed_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "protocol/motion_text.h"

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

// The digit form: its first byte, then the count of values (4 bytes, lowest first), then the
// values' bits, lowest first.
constexpr char kDigitForm = 2;
// Seven significant digits after "0.000" are eleven.
constexpr int kMaxDigits = 12;
// Bits for a number of so many decimal digits.
constexpr int kDigitBits[kMaxDigits + 1] = {0, 4, 7, 10, 14, 17, 20, 24, 27, 30, 34, 37, 40};
constexpr uint64_t kTens[kMaxDigits + 1] = {1,           10,           100,          1000,      10000,
                                            100000,      1000000,      10000000,     100000000, 1000000000,
                                            10000000000, 100000000000, 1000000000000};
constexpr int kColumns = protocol::kValuesPerSample;  // a value's shape is most often its column's last
// Powers of ten that a float holds exactly (5^10 < 2^24), and the mantissas it holds exactly.
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint64_t kExactMantissa = uint64_t{1} << 24;

// A value's shape: digits before and after the point, and the exponent (0 none, 1 "E+", 2 "E-").
struct Shape {
    uint8_t whole = 0, fraction = 0, exponentKind = 0, exponent = 0;
    bool operator==(const Shape&) const = default;
};

// Bits into a buffer with 8 bytes to spare past the last one written: each value's bits go in
// with one unaligned store, however many whole bytes they fill.
class BitWriter {
 public:
    explicit BitWriter(char* out) : out_(out) {}
    // count at most 57
    void Put(uint64_t bits, int count) {
        acc_ |= bits << used_;
        used_ += count;
        std::memcpy(out_, &acc_, sizeof acc_);
        const int bytes = used_ >> 3;
        out_ += bytes;
        acc_ = bytes == 0 ? acc_ : (acc_ >> 1) >> (bytes * 8 - 1);
        used_ &= 7;
    }
    // The end of the bits, the last byte's filler as 0.
    char* Finish() {
        if (used_ > 0) *out_++ = static_cast<char>(acc_ & 0xFF);
        return out_;
    }

 private:
    char* out_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

class BitReader {
 public:
    explicit BitReader(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}
    // False once the bits run out.
    bool Get(int count, uint64_t& value) {
        while (used_ < count) {
            if (p_ == end_) return false;
            acc_ |= static_cast<uint64_t>(static_cast<unsigned char>(*p_++)) << used_;
            used_ += 8;
        }
        value = acc_ & ((uint64_t{1} << count) - 1);
        acc_ >>= count;
        used_ -= count;
        return true;
    }
    // Whatever is left is the last byte's filler, written as 0.
    bool AtCleanEnd() const { return p_ == end_ && acc_ == 0; }

 private:
    const char* p_;
    const char* end_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

namespace {
// The digit form of a text, and with `samples` its samples too, read as protocol::ParseUploadText
// reads them: none where that would refuse the text or the text is not of the digit form.
std::optional<std::string> PackDigits(std::string_view text, std::vector<protocol::MotionSample>* samples) {
    if (samples) {
        samples->clear();
        samples->reserve(text.size() / 64);
    }
    float sample[kColumns];
    // A value of n bytes of text ("0x" at least) takes at most 2 + 17 + 4 (n - 1) bits: never
    // more than 1.5 bytes a byte of text. Written into this thread's scratch, which keeps its
    // size, and copied out at its own.
    thread_local std::string scratch;
    const size_t most = 5 + text.size() + text.size() / 2 + 16;
    if (scratch.size() < most) scratch.resize(most);
    scratch[0] = kDigitForm;
    BitWriter bits(scratch.data() + 5);
    Shape last[kColumns];
    bool seen[kColumns] = {};
    uint32_t values = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* stop = static_cast<const char*>(std::memchr(p, 'x', static_cast<size_t>(end - p)));
        if (!stop) return std::nullopt;
        const bool negative = *p == '-';
        p += negative;
        Shape shape;
        uint64_t number = 0;
        const char* const digits = p;
        while (p < stop && IsDigit(*p)) number = number * 10 + static_cast<uint64_t>(*p++ - '0');
        shape.whole = static_cast<uint8_t>(std::min<ptrdiff_t>(p - digits, 255));
        if (p < stop && *p == '.') {
            const char* const fraction = ++p;
            while (p < stop && IsDigit(*p)) number = number * 10 + static_cast<uint64_t>(*p++ - '0');
            shape.fraction = static_cast<uint8_t>(std::min<ptrdiff_t>(p - fraction, 255));
            if (shape.fraction == 0) return std::nullopt;
        }
        if (shape.whole == 0 || shape.whole + shape.fraction > kMaxDigits) return std::nullopt;
        if (p < stop) {
            if (stop - p != 4 || p[0] != 'E' || (p[1] != '+' && p[1] != '-') || !IsDigit(p[2]) ||
                !IsDigit(p[3]))
                return std::nullopt;
            shape.exponentKind = p[1] == '+' ? 1 : 2;
            shape.exponent = static_cast<uint8_t>((p[2] - '0') * 10 + (p[3] - '0'));
        }
        const size_t column = values % kColumns;
        if (samples) {
            // Read as protocol::ParseFloat reads it: short ones with one exact multiply or divide,
            // the others by the protocol's own reader.
            const int exponent =
                (shape.exponentKind == 2 ? -shape.exponent : shape.exponent) - shape.fraction;
            float v = 0;
            if (number < kExactMantissa && exponent >= -10 && exponent <= 10) {
                const float m = static_cast<float>(number);
                v = exponent < 0 ? m / kExactPowers[-exponent] : m * kExactPowers[exponent];
                if (negative) v = -v;
            } else if (!protocol::ParseFloat(
                           std::string_view(digits - negative, static_cast<size_t>(stop - digits) + negative),
                           v)) {
                return std::nullopt;
            }
            sample[column] = v;
            if (column == kColumns - 1) {
                if (v != std::floor(v) || v < 0 || v > protocol::kHighestStatusCode) return std::nullopt;
                samples->push_back(protocol::MotionSample{sample[0], sample[1], sample[2], sample[3],
                                                          sample[4], sample[5], sample[6],
                                                          static_cast<int>(v)});
            }
        }
        p = stop + 1;
        if (seen[column] && last[column] == shape) {
            bits.Put((negative ? 1u : 0u) | 2u, 2);
        } else {
            // sign, "a new shape", digits before the point less one, after it, the exponent
            uint64_t head = (negative ? 1u : 0u) | uint64_t{shape.whole - 1u} << 2 |
                            uint64_t{shape.fraction} << 6 | uint64_t{shape.exponentKind} << 10;
            int headBits = 12;
            if (shape.exponentKind) {
                head |= uint64_t{shape.exponent} << 12;
                headBits += 7;
            }
            bits.Put(head, headBits);
            last[column] = shape;
            seen[column] = true;
        }
        bits.Put(number, kDigitBits[shape.whole + shape.fraction]);
        if (++values == 0) return std::nullopt;  // past four thousand million values
    }
    if (samples && (values == 0 || values % kColumns != 0)) return std::nullopt;
    for (int i = 0; i < 4; ++i) scratch[1 + i] = static_cast<char>(values >> (8 * i));
    return std::string(scratch.data(), static_cast<size_t>(bits.Finish() - scratch.data()));
}
}  // namespace

std::optional<std::string> PackMotionDigits(std::string_view text) { return PackDigits(text, nullptr); }

std::optional<std::string> ReadMotionDigits(std::string_view text,
                                            std::vector<protocol::MotionSample>& samples) {
    return PackDigits(text, &samples);
}

namespace {
bool UnpackDigits(std::string_view packed, std::string& text) {
    if (packed.size() < 5) return false;
    uint32_t values = 0;
    for (int i = 0; i < 4; ++i)
        values |= static_cast<uint32_t>(static_cast<unsigned char>(packed[1 + i])) << (8 * i);
    BitReader bits(packed.substr(5));
    // No value takes fewer than 6 bits: a count beyond that is not a form we wrote.
    if (values / 8 * 6 > packed.size()) return false;
    text.reserve(static_cast<size_t>(values) * 10);
    Shape last[kColumns];
    bool seen[kColumns] = {};
    char digits[kMaxDigits];
    for (uint32_t i = 0; i < values; ++i) {
        const size_t column = i % kColumns;
        uint64_t negative = 0, same = 0;
        if (!bits.Get(1, negative) || !bits.Get(1, same)) return false;
        Shape shape;
        if (same) {
            if (!seen[column]) return false;
            shape = last[column];
        } else {
            uint64_t whole = 0, fraction = 0, kind = 0, exponent = 0;
            if (!bits.Get(4, whole) || !bits.Get(4, fraction) || !bits.Get(2, kind)) return false;
            if (kind && !bits.Get(7, exponent)) return false;
            if (whole + 1 + fraction > kMaxDigits || kind > 2 || exponent > 99) return false;
            shape = Shape{static_cast<uint8_t>(whole + 1), static_cast<uint8_t>(fraction),
                          static_cast<uint8_t>(kind), static_cast<uint8_t>(exponent)};
            last[column] = shape;
            seen[column] = true;
        }
        const int count = shape.whole + shape.fraction;
        uint64_t number = 0;
        if (!bits.Get(kDigitBits[count], number) || number >= kTens[count]) return false;
        for (int k = count - 1; k >= 0; --k, number /= 10) digits[k] = static_cast<char>('0' + number % 10);
        if (negative) text.push_back('-');
        text.append(digits, shape.whole);
        if (shape.fraction) {
            text.push_back('.');
            text.append(digits + shape.whole, shape.fraction);
        }
        if (shape.exponentKind) {
            text.push_back('E');
            text.push_back(shape.exponentKind == 1 ? '+' : '-');
            text.push_back(static_cast<char>('0' + shape.exponent / 10));
            text.push_back(static_cast<char>('0' + shape.exponent % 10));
        }
        text.push_back('x');
    }
    return bits.AtCleanEnd();
}
}  // namespace

bool UnpackMotionText(std::string_view packed, std::string& text) {
    text.clear();
    if (!packed.empty() && packed[0] == kDigitForm) {
        if (UnpackDigits(packed, text)) return true;
        text.clear();
        return false;
    }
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
