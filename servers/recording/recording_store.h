#pragma once
// Where the recording server keeps uploads: SQLite for one instance, PostgreSQL for several on
// one database. Every call is thread-safe and an Add is atomic: it is stored whole or not at all.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/common/request_limiter.h"
#include "servers/recording/recording.h"

namespace ss::server {

class RecordingStore {
 public:
    virtual ~RecordingStore() = default;
    virtual bool Add(const Recording& recording, RecordingKind kind, std::string& error) = 0;
    // The `limit` most recent of one kind, newest first.
    virtual bool Recent(RecordingKind kind, int limit, std::vector<Recording>& out, std::string& error) = 0;
    virtual int Count(RecordingKind kind) = 0;
    virtual bool Ping() = 0;
    // Changes when a recording of the kind is added through any instance on the same database
    // (the newest id); -1 when it cannot be read. The served file is cached against it.
    virtual int64_t Version(RecordingKind kind) = 0;
    // The upload limit that fits this storage: one budget for all instances on a shared database.
    virtual std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                                    double burst) = 0;
};

}  // namespace ss::server
