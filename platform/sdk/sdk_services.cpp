/*
 * Turns calls, queries and notifications into JSON records. The three Record functions shape a
 * record with Base and pass it to Append, which numbers and times it, writes it to the file if one
 * is open, and then keeps it in memory. SetDataDir decides whether there is a file, and ResetAll
 * clears this recording together with the state of the SDK services, the clock and the overlay.
 */
#include "platform/sdk/sdk_services.h"

#include <fstream>
#include <memory>
#include <optional>

#include "platform/core/report_sections.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/sdk/ad_service.h"
#include "platform/sdk/game_analytics.h"
#include "platform/sdk/install_attribution.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/sdk/sdk_overlay.h"
#include "platform/sdk/social_sdk.h"

namespace ss {
using nlohmann::json;

namespace {

constexpr const char* kRecordingFile = "analytics.jsonl";
// A long session must not grow without end: memory keeps the newest records, trimmed back to
// kKeptRecords each time it reaches twice that (the file keeps every line).
constexpr size_t kKeptRecords = 2000;

struct Recording {
    std::vector<json> records;
    uint64_t seq = 0;
    std::string path;
    std::unique_ptr<std::ofstream> file;
    bool fileFailed = false;
    std::optional<bool> interactive;  // unset: decided by whether the World draws
};

Recording& R() {
    static Recording r;
    return r;
}

void Append(json record) {
    Recording& r = R();
    // Numbering starts at 1 and goes on across ClearRecords and trimming; only ResetAll starts it
    // over. A gap at the front of the list therefore shows how many records were dropped.
    record["seq"] = ++r.seq;
    record["time"] = Time::RealTime();
    if (r.file && !r.fileFailed) {
        *r.file << record.dump() << '\n';
        // Flushing each line makes a failed write show in the stream state right away, and keeps
        // the lines so far if the process dies.
        r.file->flush();
        if (!*r.file) {
            // Stops further writes, and so further warnings, until SetDataDir is called again.
            r.fileFailed = true;
            Log::Warn("sdk: cannot write ", r.path, "; records stay in memory only");
        }
    }
    // With 4,000 records held, the oldest 2,001 go and 1,999 stay, so the push below makes it
    // 2,000. Trimming in bulk spares moving the whole vector on every call.
    if (r.records.size() >= 2 * kKeptRecords)
        r.records.erase(r.records.begin(), r.records.end() - static_cast<long>(kKeptRecords - 1));
    r.records.push_back(std::move(record));
}

json Base(const std::string& service, const char* kind, const std::string& name, json args) {
    json record;
    record["service"] = service;
    record[kind] = name;
    // Null arguments become {}, so readers of a record find an object there.
    record["args"] = args.is_null() ? json::object() : std::move(args);
    return record;
}

// The headless report lists the records in memory in order.
[[maybe_unused]] const bool kReportSection = [] {
    ReportSections::Add("analytics", [](json& out) {
        out = json::array();
        for (const json& record : R().records) out.push_back(record);
    });
    return true;
}();

}  // namespace

SS_STATIC_RESET(SdkServices) { SdkServices::ResetAll(); }

void SdkServices::SetDataDir(const std::string& dir) {
    Recording& r = R();
    // The old file is closed and the failure flag cleared before the new directory is looked at,
    // so a new one gets a fresh try and "" simply ends with no file.
    r.file.reset();
    r.fileFailed = false;
    r.path.clear();
    if (dir.empty()) return;
    r.path = dir + "/" + kRecordingFile;
    r.file = std::make_unique<std::ofstream>(r.path, std::ios::app);
    if (!*r.file) {
        Log::Warn("sdk: cannot open ", r.path, "; records stay in memory only");
        r.file.reset();
        r.fileFailed = true;
    }
}

void SdkServices::SetInteractive(bool interactive) { R().interactive = interactive; }

// A World that draws is the windowed game, with a player in front of it.
bool SdkServices::Interactive() {
    // An explicit choice wins, even when it is false; the World is only consulted while the
    // optional is unset.
    if (R().interactive) return *R().interactive;
    return World::Exists() && World::Current().FindSystem<RenderSystem>() != nullptr;
}

void SdkServices::RecordCall(const std::string& service, const std::string& call, json args) {
    Append(Base(service, "call", call, std::move(args)));
}

void SdkServices::RecordQuery(const std::string& service, const std::string& call, json args, json result) {
    json record = Base(service, "call", call, std::move(args));
    record["result"] = std::move(result);
    Append(std::move(record));
}

void SdkServices::RecordNotification(const std::string& service, const std::string& notification, json args) {
    Append(Base(service, "notification", notification, std::move(args)));
}

const std::vector<json>& SdkServices::Records() { return R().records; }

std::vector<json> SdkServices::RecordsOf(const std::string& service) {
    std::vector<json> out;
    for (const json& record : R().records)
        if (record.value("service", "") == service) out.push_back(record);
    return out;
}

void SdkServices::ClearRecords() { R().records.clear(); }

void SdkServices::ResetAll() {
    R().records.clear();
    R().seq = 0;
    R().interactive.reset();
    SetDataDir("");
    // Drops the scheduled callbacks, such as SocialSdk's pending init completion, which would
    // otherwise run later against the cleared state.
    SdkClock::Reset();
    GameAnalytics::Reset();
    SocialSdk::Reset();
    InstallAttribution::Reset();
    AdService::Reset();
    SdkOverlay::Reset();
}

}  // namespace ss
