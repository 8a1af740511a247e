#include "platform/core/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/log.h"

namespace ss {
using nlohmann::json;

namespace {
json& Doc() {
    static json doc = json::object();
    return doc;
}
const json* Lookup(const std::string& path) {
    const json* cur = &Doc();
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(part);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}
void MergeInto(json& into, const json& from) {
    if (!into.is_object() || !from.is_object()) {
        into = from;
        return;
    }
    for (auto& [k, v] : from.items()) MergeInto(into[k], v);
}
}  // namespace

bool Settings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Warn("settings: cannot read ", path);
        return false;
    }
    try {
        json values = json::parse(in);
        Merge(values);
        return true;
    } catch (const json::exception& e) {
        Log::Warn("settings: ", path, " is not valid JSON: ", e.what());
        return false;
    }
}

void Settings::Merge(const json& values) { MergeInto(Doc(), values); }
void Settings::Clear() { Doc() = json::object(); }
const json& Settings::All() { return Doc(); }

std::string Settings::GetString(const std::string& path, const std::string& fallback) {
    const json* v = Lookup(path);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
int Settings::GetInt(const std::string& path, int fallback) {
    const json* v = Lookup(path);
    return v && v->is_number_integer() ? v->get<int>() : fallback;
}
float Settings::GetFloat(const std::string& path, float fallback) {
    const json* v = Lookup(path);
    return v && v->is_number() ? v->get<float>() : fallback;
}
bool Settings::GetBool(const std::string& path, bool fallback) {
    const json* v = Lookup(path);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace ss
