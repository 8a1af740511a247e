#pragma once
// A token bucket per client address: `burst` requests at once, refilled at `perMinute`. Entries
// of addresses gone quiet are dropped, so the table stays small. Thread-safe.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "servers/common/request_limiter.h"

namespace ss::server {

class RateLimiter : public RequestLimiter {
 public:
    using Clock = std::chrono::steady_clock;

    // perMinute <= 0 turns the limiter off (everything is allowed).
    RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

    // Takes one token for the address; false when its bucket is empty.
    bool Allow(const std::string& address) override { return Allow(address, Clock::now()); }
    bool Allow(const std::string& address, Clock::time_point now);
    size_t Tracked() const;

 private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    void DropFull(Clock::time_point now);

    const double perSecond_;
    const double burst_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace ss::server
