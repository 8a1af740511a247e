/*
 * Keeps one JSON document for the whole process and reads typed values out of it. LoadFile parses
 * a file and hands it to Merge, which folds it over what is already there, so later files win. The
 * getters walk the document with Lookup and check the type and range of what they find before
 * converting it.
 */
#include "platform/core/settings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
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
// Splits the path at dots and goes down one object key per part, so "a.b" reads doc["a"]["b"].
// Arrays are not indexed, and an empty path gives the whole document. The pointer goes into the
// live document, so a later Merge or Clear can leave it dangling.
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
    // A key new to the target is created as null by into[k], which is no object, so the recursion
    // simply assigns it. Merging {"a":{"x":5}} into {"a":{"x":1,"y":2}} gives x 5 and keeps y 2.
    for (auto& [k, v] : from.items()) MergeInto(into[k], v);
}
}  // namespace

bool Settings::LoadFile(const std::string& path) {
    // A directory opens as a stream and only fails on the first read, with an exception.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path);
    if (!in.is_open()) {
        Log::Warn("settings: cannot read ", path);
        return false;
    }
    try {
        // Parsed in full before the merge, so a syntax error cannot leave half a file applied.
        json values = json::parse(in);
        Merge(values);
        return true;
    } catch (const json::exception& e) {
        Log::Warn("settings: ", path, " is not valid JSON: ", e.what());
    } catch (const std::ios_base::failure& e) {
        Log::Warn("settings: cannot read ", path, ": ", e.what());
    }
    return false;
}

void Settings::Merge(const json& values) { MergeInto(Doc(), values); }
void Settings::Clear() { Doc() = json::object(); }
const json& Settings::All() { return Doc(); }

std::string Settings::GetString(const std::string& path, const std::string& fallback) {
    const json* v = Lookup(path);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
// Numbers outside the type's range are as mistyped as a text would be.
int Settings::GetInt(const std::string& path, int fallback) {
    const json* v = Lookup(path);
    if (!v || !v->is_number_integer()) return fallback;
    // Unsigned values are compared as unsigned first, since one above the int64_t range would turn
    // negative in the signed read below. 3000000000 gives the fallback, and so does 3.0, which is
    // stored as a float.
    if (v->is_number_unsigned())
        return v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? v->get<int>()
                                                                                            : fallback;
    const int64_t i = v->get<int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? static_cast<int>(i)
                                                                                        : fallback;
}
float Settings::GetFloat(const std::string& path, float fallback) {
    const json* v = Lookup(path);
    if (!v || !v->is_number()) return fallback;
    // Integers are accepted too. The range is checked as a double because casting one too large
    // for a float is undefined; 1e39 gives the fallback.
    const double d = v->get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d)
                                                                                 : fallback;
}
bool Settings::GetBool(const std::string& path, bool fallback) {
    const json* v = Lookup(path);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace ss
