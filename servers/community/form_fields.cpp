/*
 * Splits a URL-encoded string into decoded names and values: Parse cuts the text at '&' and '='
 * before it hands each half to Decode, so an escaped %26 or %3D lands inside a name or value
 * instead of splitting it.
 */
#include "servers/community/form_fields.h"

namespace ss::server {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string FormFields::Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            // "%2C" gives 2 * 16 + 12 = 44, a comma. The size check in the condition keeps a
            // cut-off "%2" at the end as plain text.
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

FormFields FormFields::Parse(std::string_view encoded) {
    FormFields f;
    size_t from = 0;
    // When no '&' is left, amp is the size and from becomes size + 1, which ends the loop.
    while (from <= encoded.size()) {
        size_t amp = encoded.find('&', from);
        if (amp == std::string_view::npos) amp = encoded.size();
        const std::string_view pair = encoded.substr(from, amp - from);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            const std::string name = Decode(pair.substr(0, eq));
            const std::string value =
                eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
            f.fields_.emplace(name, value);  // keeps the first
        }
        from = amp + 1;
    }
    return f;
}

std::string FormFields::Get(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? std::string() : it->second;
}

}  // namespace ss::server
