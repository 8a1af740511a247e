#pragma once
// One record of the recordings file: four texts matched by exact member name. A member that is
// missing (or not a text) has no value, which is not the same as an empty text.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace ss {

struct jsonDataClass {
    std::optional<std::string> posRot;      // the motion text
    std::optional<std::string> PLayerName;  // the name shown for the opponent
    std::optional<std::string> level;       // not used
    std::optional<std::string> Country;     // not used

    // False unless the value is a JSON object; other members are ignored.
    static bool FromJson(const nlohmann::json& value, jsonDataClass& out);
};

}  // namespace ss
