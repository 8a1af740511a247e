/*
 * Decides from an Accept-Encoding value whether a client takes gzip, and compresses a body into
 * that format. AcceptsGzip cuts the value into comma-separated items, has Weight read the q
 * parameter where an item has parameters, and judges by the best weights found. GzipCompress works
 * independently of it and returns an empty string on failure.
 */
#include "servers/common/content_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace ss::server {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The weight of one list item ("gzip;q=0.5" -> 0.5); 1 without a q parameter, 0 when it does not read.
double Weight(std::string_view params) {
    while (!params.empty()) {
        const size_t semi = params.find(';');
        std::string_view param = Trim(params.substr(0, semi));
        params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
        const size_t eq = param.find('=');
        if (eq == std::string_view::npos || !SameWord(Trim(param.substr(0, eq)), "q")) continue;
        // strtod needs a terminated string, which a view does not promise. It must also consume
        // the whole text: "0.5abc" gives 0.
        const std::string value(Trim(param.substr(eq + 1)));
        char* end = nullptr;
        const double q = std::strtod(value.c_str(), &end);
        return end == value.c_str() + value.size() && !value.empty() ? q : 0;
    }
    return 1;
}

}  // namespace

bool AcceptsGzip(std::string_view acceptEncoding) {
    double gzip = -1, any = -1;  // -1: not named
    while (!acceptEncoding.empty()) {
        const size_t comma = acceptEncoding.find(',');
        const std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const size_t semi = item.find(';');
        const std::string_view coding = Trim(item.substr(0, semi));
        const double q = semi == std::string_view::npos ? 1 : Weight(item.substr(semi + 1));
        if (SameWord(coding, "gzip") || SameWord(coding, "x-gzip"))
            gzip = std::max(gzip, q);
        else if (coding == "*")
            any = std::max(any, q);
    }
    // An entry for gzip outranks "*": "gzip;q=0, *" is refused although "*" weighs 1, "*;q=0.5"
    // alone is accepted, and an empty value is refused.
    return gzip >= 0 ? gzip > 0 : any > 0;
}

std::string GzipCompress(std::string_view body) {
    // avail_in is a uInt, so the cast below would cut a longer body short.
    if (body.size() > UINT_MAX) return {};
    z_stream z{};
    // 15 window bits, +16 for the gzip wrapper rather than zlib's own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete.
    std::string out(deflateBound(&z, body.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Callers can tell failure by the empty string, since even an empty body compresses to a gzip
    // header and trailer.
    if (result != Z_STREAM_END) return {};
    return out;
}

}  // namespace ss::server
