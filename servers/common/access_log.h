#pragma once
// Where a server's access-log lines go: request threads only add a line to a buffer in memory,
// and a thread of its own writes out all that waits, as soon as it can, in one write: under load
// many lines a write, and no request waits on one. A killed server loses at most the lines not
// yet written. If the output stops taking lines, at most 4 MiB wait; lines beyond that are
// dropped and counted in a line of their own once the output moves again. Thread-safe.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace ss::server {

class AccessLog {
 public:
    explicit AccessLog(std::FILE* out);
    ~AccessLog();  // writes out what waits
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void Add(std::string_view line);
    // Writes out what waits, now.
    void Flush();

 private:
    void Writes();

    std::FILE* out_;
    std::mutex mutex_;  // guards the fields below
    std::condition_variable wake_;
    std::string waiting_;
    size_t dropped_ = 0;
    bool stopping_ = false;
    std::mutex writeMutex_;  // taken before mutex_, never after
    std::thread writer_;
};

}  // namespace ss::server
