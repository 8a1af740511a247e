#pragma once
// The limits every request runs under. Read from the settings ("http.connectTimeoutSeconds",
// "http.timeoutSeconds", "http.maxBodyBytes", "http.maxRedirects") when a request starts, with
// these defaults for a missing or unusable value.
#include <cstdint>

namespace ss {

struct HttpLimits {
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 30;               // the whole transfer
    int64_t maxBodyBytes = int64_t{8} << 20;  // a larger answer is an error
    int maxRedirects = 3;                     // http and https only

    static HttpLimits FromSettings();
};

}  // namespace ss
