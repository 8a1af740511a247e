#pragma once
// Where the recording server keeps uploads. One implementation a database; every call is
// thread-safe and an Add is atomic: it is stored whole or not at all.
#include <string>
#include <vector>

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
};

}  // namespace ss::server
