#pragma once
// What the SDK stand-ins share: the recording of every call and notification, and the two
// start-up choices the app makes for them.
//
// Recording: each call a game makes into an SDK stand-in, and each notification a stand-in
// sends, becomes one JSON object, kept in memory in order (the newest 2,000 to 4,000 of them, so a
// long session stays flat) and appended as one line to <data dir>/analytics.jsonl once
// SetDataDir has named the directory:
//   {"seq": 7, "time": 12.5, "service": "social", "call": "logAppEvent", "args": {...}}
//   {"seq": 8, "time": 13.0, "service": "ads", "notification": "rewardedLoaded", "args": {...}}
// "time" is real (unscaled) seconds since start; "result" is added for queries. A file that
// cannot be written is logged once and recording goes on in memory. The headless report's
// "analytics" section lists the records in order. Main thread only.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ss {

class SdkServices {
 public:
    // The app's data directory; "" stops writing the file. Lines are appended to what is there.
    static void SetDataDir(const std::string& dir);

    // The windowed game: a shown test ad stays up until the player closes it and counts down in
    // real time. Otherwise (headless runs, tests) it closes by itself, on game time, after the
    // configured delays. Until set, a World that draws (has a RenderSystem) counts as windowed.
    static void SetInteractive(bool interactive);
    static bool Interactive();

    static void RecordCall(const std::string& service, const std::string& call,
                           nlohmann::json args = nlohmann::json::object());
    // A query: the call with the answer it got.
    static void RecordQuery(const std::string& service, const std::string& call, nlohmann::json args,
                            nlohmann::json result);
    static void RecordNotification(const std::string& service, const std::string& notification,
                                   nlohmann::json args = nlohmann::json::object());

    // The records in memory (at least the newest 2,000 of this process), oldest first.
    static const std::vector<nlohmann::json>& Records();
    // The records of one service ("gameAnalytics", "social", "attribution", "ads").
    static std::vector<nlohmann::json> RecordsOf(const std::string& service);
    // Forgets the records in memory (the file keeps its lines).
    static void ClearRecords();

    // A fresh process: records, the file, the interactive flag and every stand-in's state.
    static void ResetAll();
};

}  // namespace ss
