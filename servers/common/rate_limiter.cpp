/*
 * Keeps the buckets in a map under one mutex and refills a bucket only when its address asks
 * again, from the time passed since its last request. Once the map is large, a request may first
 * clear out the full buckets.
 */
#include "servers/common/rate_limiter.h"

#include <algorithm>

namespace ss::server {

namespace {
constexpr size_t kSweepAbove = 4096;  // addresses tracked before full buckets are dropped
constexpr std::chrono::seconds kSweepEvery{1};
}  // namespace

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
    if (perSecond_ <= 0) return true;
    std::lock_guard lock(mutex_);
    // Sweeping comes before the lookup, so the bucket referred to below cannot be erased.
    if (buckets_.size() > kSweepAbove && now - lastSweep_ >= kSweepEvery) DropFull(now);
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        // With burst 3 and one token per second, 0.5 tokens after 2 seconds become 2.5, and 1.5
        // remain.
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
        b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

size_t RateLimiter::Tracked() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

// A bucket that has refilled completely says nothing a fresh one would not.
void RateLimiter::DropFull(Clock::time_point now) {
    // The caller already holds the mutex, which cannot be locked twice.
    lastSweep_ = now;
    std::erase_if(buckets_, [&](const auto& entry) {
        const Bucket& b = entry.second;
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        return b.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace ss::server
