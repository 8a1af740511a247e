#pragma once
// The recording server's routes:
//   POST /newfile.php    an upload of ordinary play (form: posRot, level, PLayerName, Country)
//   POST /recorder.php   the same form for a first game, kept apart and never served
//   GET  /results.json   the most recent valid play uploads as a JSON array of objects with the
//                        four string members "posRot", "PLayerName", "level", "Country"
// A refused upload answers 400 with a one-line reason, too many from one address 429; neither
// is stored. Settings (the --config file): "servedRecordings" (200), "uploadsPerMinute" (6),
// "uploadBurst" (3), "resultsMaxAgeMs" (1000), and the limits of UploadLimits. Thread-safe.
//
// Several instances may share one database: the upload limit then lives in the database, and
// the served file is rebuilt when the store's newest recording changed (an upload through any
// instance) or after resultsMaxAgeMs at most (an upload whose commit overtook an older one).
// While the store cannot be read, the last file built is served on. The file is gzipped once when
// it is built, for the clients that take gzip (the game does): nothing is compressed per request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "servers/common/http_app.h"
#include "servers/common/request_limiter.h"
#include "servers/recording/recording_store.h"
#include "servers/recording/upload_validator.h"

namespace ss::server {

class RecordingService {
 public:
    RecordingService(RecordingStore& store, const ServerOptions& options);
    void Install(HttpApp& app);

    // The served file; null when the store cannot be read and nothing was built yet.
    std::shared_ptr<const std::string> ResultsJson();

 private:
    struct ResultsFile {
        std::string json;
        std::string gzip;  // empty when it could not be compressed: the plain file is served then
    };
    std::shared_ptr<const ResultsFile> Results();
    void Upload(const httplib::Request& req, const std::string& body, httplib::Response& res,
                RecordingKind kind);

    RecordingStore& store_;
    UploadValidator validator_;
    std::unique_ptr<RequestLimiter> limiter_;
    int served_;
    std::chrono::milliseconds maxAge_;
    std::mutex cacheMutex_;  // guards the fields below
    std::condition_variable built_;
    bool building_ = false;
    std::shared_ptr<const ResultsFile> cache_;
    int64_t cacheVersion_ = -1;
    std::chrono::steady_clock::time_point cacheBuilt_{};
    std::atomic<bool> stale_{true};
};

}  // namespace ss::server
