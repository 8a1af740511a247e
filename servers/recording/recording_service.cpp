#include "servers/recording/recording_service.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "servers/common/content_encoding.h"
#include "servers/common/form_body.h"

namespace ss::server {

namespace {
constexpr int kDefaultServed = 200;
constexpr double kDefaultUploadsPerMinute = 6;
constexpr double kDefaultUploadBurst = 3;
constexpr int kDefaultResultsMaxAgeMs = 1000;
constexpr uint64_t kBodyRoomAhead = 256 << 10;
}  // namespace

RecordingService::RecordingService(RecordingStore& store, const ServerOptions& options)
    : store_(store),
      validator_(UploadLimits::FromOptions(options)),
      limiter_(store.Limiter("recording.upload", options.Number("uploadsPerMinute", kDefaultUploadsPerMinute),
                             options.Number("uploadBurst", kDefaultUploadBurst))),
      served_(std::max(0, options.Int("servedRecordings", kDefaultServed))),
      maxAge_(std::max(0, options.Int("resultsMaxAgeMs", kDefaultResultsMaxAgeMs))) {}

void RecordingService::Install(HttpApp& app) {
    httplib::Server& s = app.Server();
    // The body is read here rather than by the library, whose own form reading stops at 8 KiB.
    // A plain pair rather than a structured binding: clang 14 (the fuzz build) cannot capture those.
    for (const auto& route :
         {std::pair{"/newfile.php", RecordingKind::Play}, {"/recorder.php", RecordingKind::FirstGame}}) {
        const RecordingKind kind = route.second;
        s.Post(route.first, [this, kind, cap = app.MaxBodyBytes()](const httplib::Request& req,
                                                                   httplib::Response& res,
                                                                   const httplib::ContentReader& read) {
            std::string body;
            // Room for the body at once as its length says, so a 30 s recording is not
            // grown four times over; a length no one has sent yet gets no more than a
            // few minutes of motion's room ahead.
            body.reserve(static_cast<size_t>(
                std::min<uint64_t>({cap, kBodyRoomAhead, req.get_header_value<uint64_t>("Content-Length")})));
            const bool whole = read([&](const char* data, size_t length) {
                body.append(data, length);
                return body.size() <= cap;
            });
            if (!whole || body.size() > cap) return HttpApp::Reject(res, 413, "the upload is too large");
            Upload(req, body, res, kind);
        });
    }
    s.Get("/results.json", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<const ResultsFile> file = Results();
        if (!file) return HttpApp::Reject(res, 503, "recordings unavailable");
        const bool gzip = !file->gzip.empty() && AcceptsGzip(req.get_header_value("Accept-Encoding"));
        const std::string& body = gzip ? file->gzip : file->json;
        if (gzip) {
            res.set_header("Content-Encoding", "gzip");
            res.set_header("Vary", "Accept-Encoding");
        }
        // Written from the shared file, neither copied into the answer nor compressed by the
        // library (which it would do per request for a body set as content).
        res.set_content_provider(body.size(), "application/json",
                                 [file, &body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body.data() + offset, length);
                                 });
    });
    app.SetReadiness([this] { return store_.Ping(); });
}

void RecordingService::Upload(const httplib::Request& req, const std::string& body, httplib::Response& res,
                              RecordingKind kind) {
    if (!limiter_->Allow(req.remote_addr))
        return HttpApp::Reject(res, 429, "too many uploads, try again later");
    const std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
        return HttpApp::Reject(res, 400, "expected an application/x-www-form-urlencoded form");
    FormFields fields;
    if (!ParseFormBody(body, fields)) return HttpApp::Reject(res, 400, "the form is not URL-encoded");
    UploadCheck check = validator_.Check(fields);
    if (!check.ok) return HttpApp::Reject(res, 400, check.reason);
    std::string error;
    if (!store_.Add(check.recording, kind, error))
        return HttpApp::Reject(res, 503, "cannot store the upload");
    if (kind == RecordingKind::Play) stale_ = true;
    res.set_content("stored\n", "text/plain");
}

std::shared_ptr<const std::string> RecordingService::ResultsJson() {
    std::shared_ptr<const ResultsFile> file = Results();
    if (!file) return nullptr;
    return std::shared_ptr<const std::string>(file, &file->json);
}

std::shared_ptr<const RecordingService::ResultsFile> RecordingService::Results() {
    const int64_t version = store_.Version(RecordingKind::Play);
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock lock(cacheMutex_);
    for (;;) {
        if (cache_ && version < 0) return cache_;  // the store is away: what we had is still true enough
        const bool unchanged = cache_ && !stale_ && version == cacheVersion_;
        // Past its age with nothing changed, one request builds the file anew and the others go
        // on serving what there is; after a change every request waits for the new file.
        if (unchanged && (now - cacheBuilt_ < maxAge_ || building_)) return cache_;
        if (!building_) break;
        built_.wait(lock);
    }
    building_ = true;
    stale_ = false;
    const std::shared_ptr<const ResultsFile> previous = cache_;
    lock.unlock();
    std::vector<Recording> recent;
    std::string error;
    std::shared_ptr<const ResultsFile> body;
    if (store_.Recent(RecordingKind::Play, served_, recent, error)) {
        nlohmann::json array = nlohmann::json::array();
        for (const Recording& r : recent)
            array.push_back({{"posRot", r.posRot},
                             {"PLayerName", r.playerName},
                             {"level", r.level},
                             {"Country", r.country}});
        ResultsFile file;
        file.json = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Rebuilt for its age alone, the file is most often the same: its compressed form is too.
        if (previous && previous->json == file.json)
            file.gzip = previous->gzip;
        else
            file.gzip = GzipCompress(file.json);
        body = std::make_shared<const ResultsFile>(std::move(file));
    }
    lock.lock();
    building_ = false;
    if (body) {
        cache_ = std::move(body);
        cacheVersion_ = version;  // read before the recordings were: a later change still shows
        cacheBuilt_ = now;
    } else {
        stale_ = true;
    }
    built_.notify_all();
    return cache_;
}

}  // namespace ss::server
