#include "protocol/motion_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ss::protocol {

namespace {
constexpr int kSignificantDigits = 7;
// Smaller magnitudes are written as 0: they mean nothing for motion, and near the float's
// smallest normal value a 7-digit text would read back as another number.
constexpr float kSmallestWritten = 1e-30f;

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint32_t kExactMantissa = 1u << 24;

// The texts we write (at most 7 digits, a small exponent) read with one float multiply or
// divide: both operands are exact, so the one rounding gives the nearest float, the same as
// from_chars. False for anything else, which from_chars reads instead.
bool ParseShortFloat(std::string_view text, float& out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
            mantissa = mantissa * 10 + (*p - '0');
    }
    // Nineteen digits cannot overflow the mantissa; longer ones are left to from_chars.
    if (digits == 0 || digits > 19 || mantissa >= kExactMantissa) return false;
    int exponent = 0;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        int expDigits = 0;
        for (; p < end && *p >= '0' && *p <= '9' && expDigits <= 3; ++p, ++expDigits)
            exponent = exponent * 10 + (*p - '0');
        if (expDigits == 0 || expDigits > 3) return false;
        if (down) exponent = -exponent;
    }
    if (p != end) return false;
    exponent -= fraction;
    if (exponent < -10 || exponent > 10) return false;
    const float m = static_cast<float>(mantissa);
    const float v = exponent < 0 ? m / kExactPowers[-exponent] : m * kExactPowers[exponent];
    out = negative ? -v : v;
    return true;
}
}  // namespace

std::string FormatFloat(float value) {
    if (std::fabs(value) < kSmallestWritten) return "0";  // -0 too
    char buf[32];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, kSignificantDigits);
    if (ec != std::errc()) return "0";
    std::string out(buf, end);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

bool ParseFloat(std::string_view text, float& out) {
    if (text.empty() || text.front() == '+') return false;
    if (ParseShortFloat(text, out)) return true;
    const char* first = text.data();
    const char* last = first + text.size();
    float v = 0;
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Tiny magnitudes underflow to 0 or a subnormal; only the too-large ones are errors.
        double d = 0;
        auto [dend, dec] = std::from_chars(first, last, d, std::chars_format::general);
        if (dend != last || !std::isfinite(d) || std::fabs(d) >= 1.0) return false;
        if (dec != std::errc() && dec != std::errc::result_out_of_range) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string FormatSample(const MotionSample& s) {
    std::string out;
    for (float v : {s.px, s.py, s.pz, s.qx, s.qy, s.qz, s.qw}) {
        out += FormatFloat(v);
        out += kValueSeparator;
    }
    out += std::to_string(s.status);
    return out;
}

void AppendSample(std::string& uploadText, const std::string& sampleText) {
    uploadText += sampleText;
    uploadText += kValueSeparator;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool ParseUploadText(std::string_view text, std::vector<MotionSample>& out, std::string& error) {
    out.clear();
    if (text.empty()) {
        error = "no samples";
        return false;
    }
    if (text.back() != kValueSeparator) {
        error = "the last value is not followed by 'x'";
        return false;
    }
    // Counted first so that a broken tail is refused before any value is read; then each piece
    // is read where it lies, without a list of pieces (an upload holds thousands).
    const std::string_view values = text.substr(0, text.size() - 1);
    const size_t pieces = static_cast<size_t>(std::count(values.begin(), values.end(), kValueSeparator)) + 1;
    if (pieces % kValuesPerSample != 0) {
        error = std::to_string(pieces) + " values are not whole samples of 8";
        return false;
    }
    out.reserve(pieces / kValuesPerSample);
    size_t at = 0;
    for (size_t i = 0; i < pieces; i += kValuesPerSample) {
        float v[kValuesPerSample];
        for (int k = 0; k < kValuesPerSample; ++k) {
            size_t next = values.find(kValueSeparator, at);
            if (next == std::string_view::npos) next = values.size();
            if (!ParseFloat(values.substr(at, next - at), v[k])) {
                error = "value " + std::to_string(i + static_cast<size_t>(k) + 1) + " is not a finite number";
                return false;
            }
            at = next + 1;
        }
        if (v[7] != std::floor(v[7]) || v[7] < 0 || v[7] > kHighestStatusCode) {
            error = "sample " + std::to_string(i / kValuesPerSample + 1) + " has a status outside 0 to 11";
            return false;
        }
        out.push_back(MotionSample{v[0], v[1], v[2], v[3], v[4], v[5], v[6], static_cast<int>(v[7])});
    }
    return true;
}

}  // namespace ss::protocol
