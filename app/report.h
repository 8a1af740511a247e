#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace ss {

class World;

// The headless run's report: counters, the whole preference store, the UI model by object
// path, and the sections other subsystems add.
nlohmann::json BuildReport(const World& world, uint64_t frames);
// The report as indented text with a closing newline. Bytes that are not UTF-8 (a name typed
// as raw bytes, say) come out as U+FFFD instead of stopping the dump.
std::string ReportText(const nlohmann::json& report);

}  // namespace ss
