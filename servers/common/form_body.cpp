#include "servers/common/form_body.h"

#include <algorithm>
#include <cstring>

namespace ss::server {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Decode(std::string_view in, std::string& out) {
    // A motion text is tens of kilobytes with an escape only in its exponents: the runs of plain
    // bytes between escapes are found and copied whole.
    out.resize(in.size());
    char* o = out.data();
    const char* p = in.data();
    const char* const end = p + in.size();
    const auto next = [&](char c) {
        const void* at = std::memchr(p, c, static_cast<size_t>(end - p));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* plus = next('+');
    const char* percent = next('%');
    while (p < end) {
        const char* const stop = std::min(plus, percent);
        std::memcpy(o, p, static_cast<size_t>(stop - p));
        o += stop - p;
        p = stop;
        if (p == end) break;
        if (p == plus) {
            *o++ = ' ';
            ++p;
            plus = next('+');
        } else {
            if (end - p < 3) return false;
            const int hi = HexValue(p[1]), lo = HexValue(p[2]);
            if (hi < 0 || lo < 0) return false;
            *o++ = static_cast<char>(hi * 16 + lo);
            p += 3;
            percent = next('%');
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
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
