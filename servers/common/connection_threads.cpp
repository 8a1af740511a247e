#include "servers/common/connection_threads.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace ss::server {

ConnectionThreads::ConnectionThreads(size_t limit) : limit_(std::max<size_t>(1, limit)) {}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> connection) {
    {
        std::lock_guard lock(mutex_);
        if (running_ >= limit_) {
            waiting_.push_back(std::move(connection));
            return;
        }
        ++running_;
    }
    auto job = std::make_shared<std::function<void()>>(std::move(connection));
    try {
        std::thread([this, job] { Serve(std::move(*job)); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the connection waits for a running one, or runs here if none is.
        std::unique_lock lock(mutex_);
        if (--running_ > 0) {
            waiting_.push_back(std::move(*job));
            return;
        }
        ++running_;
        lock.unlock();
        Serve(std::move(*job));
    }
}

// A thread serves its connection, then any that waited for a thread, then ends.
void ConnectionThreads::Serve(std::function<void()> connection) {
    for (;;) {
        connection();
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            --running_;
            ended_.notify_all();
            return;
        }
        connection = std::move(waiting_.front());
        waiting_.pop_front();
    }
}

void ConnectionThreads::shutdown() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0 && waiting_.empty(); });
}

}  // namespace ss::server
