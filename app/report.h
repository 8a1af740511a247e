#pragma once
#include <nlohmann/json.hpp>

namespace ss {

class World;

// The headless run's report: counters, the whole preference store, the UI model by object
// path, and the sections other subsystems add.
nlohmann::json BuildReport(const World& world, uint64_t frames);

}  // namespace ss
