#pragma once
// Compressed answers: a body gzipped once when it is built, served to the clients whose
// Accept-Encoding takes gzip, so that a large answer costs the kernel a fraction of its copy.
#include <string>
#include <string_view>

namespace ss::server {

// Whether an Accept-Encoding header value allows gzip: "gzip" (or "x-gzip", or "*" when gzip is
// not named) with a weight above zero. Case does not matter; an empty or absent header is no.
bool AcceptsGzip(std::string_view acceptEncoding);

// The gzip member of the whole body (zlib's default level); empty when zlib fails.
std::string GzipCompress(std::string_view body);

}  // namespace ss::server
