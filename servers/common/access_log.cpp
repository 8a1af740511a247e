#include "servers/common/access_log.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace ss::server {

namespace {
constexpr size_t kBufferBytes = 64 << 10;
constexpr size_t kMaxWaitingBytes = 4 << 20;
}  // namespace

AccessLog::AccessLog(std::FILE* out) : out_(out) {
    waiting_.reserve(kBufferBytes);
    // Signals are for the thread that waits for them, never this one.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    writer_ = std::thread([this] { Writes(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
    Flush();
}

void AccessLog::Add(std::string_view line) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() + line.size() > kMaxWaitingBytes) {
            ++dropped_;
            return;
        }
        // The writer sleeps only on an empty buffer: the first line wakes it, the others join.
        wake = waiting_.empty();
        waiting_.append(line);
    }
    if (wake) wake_.notify_one();
}

void AccessLog::Flush() {
    // One writer at a time, holding on from taking the lines to writing them, keeps their order.
    std::lock_guard write(writeMutex_);
    std::string text;
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty() && dropped_ == 0) return;
        text.reserve(kBufferBytes);
        text.swap(waiting_);  // requests go on adding lines while these are written
        std::swap(dropped, dropped_);
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    if (dropped > 0) std::fprintf(out_, "access log: %zu lines dropped, the output was stuck\n", dropped);
    std::fflush(out_);
}

void AccessLog::Writes() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty() || dropped_ > 0; });
        lock.unlock();
        Flush();
        lock.lock();
    }
}

}  // namespace ss::server
