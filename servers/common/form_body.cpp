#include "servers/common/form_body.h"

namespace ss::server {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Decode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        // Plain characters go over in runs; only '+' and escapes need a look.
        const size_t special = in.find_first_of("+%", i);
        const size_t end = special == std::string_view::npos ? in.size() : special;
        out.append(in.data() + i, end - i);
        i = end;
        if (i >= in.size()) break;
        if (in[i] == '+') {
            out += ' ';
            ++i;
            continue;
        }
        if (i + 2 >= in.size()) return false;
        const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}
}  // namespace

bool ParseFormBody(std::string_view body, FormFields& out) {
    out.clear();
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            std::string name, value;
            if (!Decode(pair.substr(0, eq), name)) return false;
            if (eq != std::string_view::npos && !Decode(pair.substr(eq + 1), value)) return false;
            out.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return true;
}

}  // namespace ss::server
