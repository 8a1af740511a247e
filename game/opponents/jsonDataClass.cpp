/*
 * Copies four members of a JSON object into optional texts; one that is absent or not a string
 * ends up without a value.
 */
#include "game/opponents/jsonDataClass.h"

#include <nlohmann/json.hpp>

namespace ss {

bool jsonDataClass::FromJson(const nlohmann::json& value, jsonDataClass& out) {
    // Returning before the first assignment leaves out untouched for an array, a number or a
    // discarded parse.
    if (!value.is_object()) return false;
    auto text = [&](const char* name) -> std::optional<std::string> {
        auto it = value.find(name);
        if (it == value.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    out.posRot = text("posRot");
    out.PLayerName = text("PLayerName");
    out.level = text("level");
    out.Country = text("Country");
    return true;
}

}  // namespace ss
