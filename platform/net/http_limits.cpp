/*
 * Lays the settings over the struct's own defaults to give one request its limits. Each value is
 * checked on its own, so a bad one falls back without disturbing the others.
 */
#include "platform/net/http_limits.h"

#include <cmath>

#include "platform/core/settings.h"

namespace ss {

namespace {
double Positive(const char* key, double fallback) {
    const double v = Settings::GetFloat(key, static_cast<float>(fallback));
    return std::isfinite(v) && v > 0 ? v : fallback;
}
}  // namespace

HttpLimits HttpLimits::FromSettings() {
    HttpLimits l;
    l.connectTimeoutSeconds = Positive("http.connectTimeoutSeconds", l.connectTimeoutSeconds);
    l.timeoutSeconds = Positive("http.timeoutSeconds", l.timeoutSeconds);
    const int cap = Settings::GetInt("http.maxBodyBytes", static_cast<int>(l.maxBodyBytes));
    l.maxBodyBytes = cap > 0 ? cap : l.maxBodyBytes;
    const int redirects = Settings::GetInt("http.maxRedirects", l.maxRedirects);
    // Zero is a usable count here, while the other three limits must be above zero.
    l.maxRedirects = redirects >= 0 ? redirects : l.maxRedirects;
    return l;
}

}  // namespace ss
