// Connections on threads of their own, capped: past the cap a connection waits for a running one
// to end, and shutting down waits for every connection, waiting ones included.
#include "servers/common/connection_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace ss::server {
namespace {

TEST(ConnectionThreads, RunsUpToTheCapAtOnceAndTheRestAfter) {
    for (const size_t cap : {1u, 3u, 8u}) {
        SCOPED_TRACE(cap);
        ConnectionThreads threads(cap);
        std::mutex m;
        std::condition_variable changed;
        bool open = false;
        size_t running = 0, most = 0, done = 0;
        constexpr size_t kConnections = 10;
        for (size_t i = 0; i < kConnections; ++i)
            threads.enqueue([&] {
                std::unique_lock lock(m);
                most = std::max(most, ++running);
                changed.notify_all();
                changed.wait(lock, [&] { return open; });
                --running;
                ++done;
            });
        {
            // The first `cap` connections hold their threads; the others wait for one.
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return running == std::min(cap, kConnections); });
            EXPECT_EQ(0u, done);
            open = true;
            changed.notify_all();
        }
        threads.shutdown();
        EXPECT_EQ(kConnections, done) << "shutdown returned before every connection ended";
        EXPECT_EQ(std::min(cap, kConnections), most);
    }
}

}  // namespace
}  // namespace ss::server
