/*
 * Keeps one report writer per section name; adding a name again replaces its writer, and the
 * sections are written in name order.
 */
#include "platform/core/report_sections.h"

#include <map>
#include <nlohmann/json.hpp>

namespace ss {
namespace {
std::map<std::string, ReportSections::Writer>& Sections() {
    static std::map<std::string, ReportSections::Writer> s;
    return s;
}
}  // namespace

void ReportSections::Add(const std::string& name, Writer writer) { Sections()[name] = std::move(writer); }

void ReportSections::WriteAll(nlohmann::json& report) {
    for (auto& [name, writer] : Sections()) writer(report[name]);
}

}  // namespace ss
