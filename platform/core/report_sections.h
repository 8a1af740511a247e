#pragma once
// Named sections that subsystems add to the headless run's JSON report (the analytics log,
// game values). Each writer fills the JSON value it is handed.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ss {

class ReportSections {
 public:
    using Writer = std::function<void(nlohmann::json&)>;
    static void Add(const std::string& name, Writer writer);
    static void WriteAll(nlohmann::json& report);
};

}  // namespace ss
