/*
 * Splits and builds the comma-separated answers, and checks or encodes the values that go into
 * them. On the reading side SplitAnswer comes first, and the other readers work on its fields by
 * position, so one stray comma in a value would shift everything after it. The writers join values
 * unchecked, so callers must pass them through IsSafeValue beforehand.
 */
#include "protocol/community_answer.h"

#include <cstdint>
#include <limits>

namespace ss::protocol {

std::vector<std::string> SplitAnswer(std::string_view body) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t comma = body.find(',', from);
        if (comma == std::string_view::npos) {
            // The text after the last comma is added even when empty, so "a,,b," gives four
            // fields: a, empty, b, empty.
            fields.emplace_back(body.substr(from));
            return fields;
        }
        fields.emplace_back(body.substr(from, comma - from));
        from = comma + 1;
    }
}

bool IsSuccess(const std::vector<std::string>& fields) { return !fields.empty() && fields[0] == kLoginDone; }

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool TryReadNumber(std::string_view field, int32_t& out) {
    size_t b = 0, e = field.size();
    while (b < e && IsSpace(field[b])) ++b;
    while (e > b && IsSpace(field[e - 1])) --e;
    std::string_view s = field.substr(b, e - b);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // Read the magnitude wide, so "-2147483648" fits and anything longer is caught.
    uint64_t magnitude = 0;
    for (char c : s) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        // Stopping as soon as the magnitude passes 2^31 keeps the next multiplication far from
        // overflowing 64 bits, however many digits follow.
        if (magnitude > uint64_t{1} << 31) return false;
    }
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // A magnitude of exactly 2^31 gets past the loop but fits only with a minus sign, so
    // "2147483648" is refused here.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

int32_t ReadNumber(std::string_view field) {
    int32_t v = 0;
    return TryReadNumber(field, v) ? v : 0;
}

int32_t NumberAt(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? ReadNumber(fields[i]) : 0;
}

std::vector<AnswerRecord> ReadRecords(const std::vector<std::string>& fields) {
    std::vector<AnswerRecord> records;
    // With 6 fields, record 0 uses fields 1 and 2 and record 1 uses 4 and 5; record 2 would need
    // field 8, so the loop ends.
    for (size_t k = 0; 3 * k + 2 < fields.size(); ++k)
        records.push_back(AnswerRecord{fields[3 * k + 1], fields[3 * k + 2]});
    return records;
}

std::vector<std::string> ReadNames(const std::vector<std::string>& fields) {
    std::vector<std::string> names;
    for (size_t i = 1; i < fields.size(); i += 2) names.push_back(fields[i]);
    return names;
}

std::string SuccessAnswer(const std::vector<std::string>& values) {
    std::string out(kLoginDone);
    for (const std::string& v : values) {
        out += ',';
        out += v;
    }
    return out;
}

std::string RecordListAnswer(const std::vector<RecordOut>& records) {
    std::string out(kLoginDone);
    for (const RecordOut& r : records) {
        out += ',';
        out += r.name;
        out += ',';
        out += r.id;
        out += ',';
        out += r.extra;
    }
    return out;
}

bool IsText(std::string_view value) {
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};  // below: an overlong form
    for (size_t i = 0; i < value.size();) {
        const auto lead = static_cast<unsigned char>(value[i]);
        // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80
        // to 0xBF) or a lead from 0xF8 up matches no pattern and gets 4, which is rejected below.
        const size_t extra = lead < 0x80           ? 0
                             : (lead >> 5) == 0x6  ? 1
                             : (lead >> 4) == 0xE  ? 2
                             : (lead >> 3) == 0x1E ? 3
                                                   : 4;
        // The second test catches a sequence cut off by the end of the text, before the loop reads
        // past it.
        if (extra > 3 || value.size() - i <= extra) return false;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
        // For C3 A9 that leaves 3, and (3 << 6) | 0x29 is 0xE9.
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(value[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the 0x80 minimum for two bytes, so it is refused as overlong.
        if (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsSafeValue(std::string_view value) {
    return value.find(',') == std::string_view::npos && IsText(value);
}

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Iterating as unsigned char keeps c >> 4 within 0 to 15 for bytes above 0x7F; the bytes C3 A9
    // become %C3%A9.
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace ss::protocol
