#pragma once
// Where the HTTP server runs its connections: each on a thread of its own, up to `limit` at
// once; past that a connection waits for one to end. A fixed pool of a few threads would let a
// few dozen idle or slow clients (headers sent a byte at a time) hold every thread while every
// other player waits; here they hold only their own.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ss::server {

class ConnectionThreads : public httplib::TaskQueue {
 public:
    explicit ConnectionThreads(size_t limit);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> connection) override;
    // Waits for every connection, running or waiting, to end.
    void shutdown() override;

 private:
    void Serve(std::function<void()> connection);

    const size_t limit_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> waiting_;
    size_t running_ = 0;
};

}  // namespace ss::server
