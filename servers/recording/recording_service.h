#pragma once
// The recording server's routes:
//   POST /newfile.php    an upload of ordinary play (form: posRot, level, PLayerName, Country)
//   POST /recorder.php   the same form for a first game, kept apart and never served
//   GET  /results.json   the most recent valid play uploads as a JSON array of objects with the
//                        four string members "posRot", "PLayerName", "level", "Country"
// A refused upload answers 400 with a one-line reason, too many from one address 429; neither
// is stored. Settings (the --config file): "servedRecordings" (200), "uploadsPerMinute" (6),
// "uploadBurst" (3), and the limits of UploadLimits. Thread-safe.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "servers/common/http_app.h"
#include "servers/common/rate_limiter.h"
#include "servers/recording/recording_store.h"
#include "servers/recording/upload_validator.h"

namespace ss::server {

class RecordingService {
 public:
    RecordingService(RecordingStore& store, const ServerOptions& options);
    void Install(HttpApp& app);

    // The served file; null when the store cannot be read. Rebuilt only after an upload.
    std::shared_ptr<const std::string> ResultsJson();

 private:
    void Upload(const httplib::Request& req, const std::string& body, httplib::Response& res,
                RecordingKind kind);

    RecordingStore& store_;
    UploadValidator validator_;
    RateLimiter limiter_;
    int served_;
    std::mutex cacheMutex_;
    std::shared_ptr<const std::string> cache_;
    std::atomic<bool> stale_{true};
};

}  // namespace ss::server
