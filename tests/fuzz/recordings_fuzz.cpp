// The recordings file (results.json) as a boss level reads it, from the recording server or the
// bundled copy: any text either gives records that are exactly the objects of a JSON array, or
// nothing. A record picked from it is split into samples, one per eight values, and replayed on
// the opponent to the end or to the first value that is not a number; the opponent's hips only
// ever head for finite places and rotations.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/opponents/RemoteAI.h"
#include "game/opponents/jsonDataClass.h"
#include "json_mutator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "protocol/motion_text.h"

SS_JSON_MUTATOR

namespace {

using ss::jsonDataClass;

// The records must be the array's elements, member for member.
void CheckRecords(const std::string& text, const std::optional<std::vector<jsonDataClass>>& records) {
    if (!records) return;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_array() || doc.size() != records->size()) __builtin_trap();
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& e = doc[i];
        if (!e.is_object()) __builtin_trap();
        auto same = [&](const char* name, const std::optional<std::string>& got) {
            auto it = e.find(name);
            const bool text = it != e.end() && it->is_string();
            if (text != got.has_value() || (text && it->get<std::string>() != *got)) __builtin_trap();
        };
        const jsonDataClass& r = (*records)[i];
        same("posRot", r.posRot);
        same("PLayerName", r.PLayerName);
        same("level", r.level);
        same("Country", r.Country);
    }
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ss::Log::SetLevel(ss::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckRecords(text, ss::RemoteAI::getJsonArray<jsonDataClass>(text));

    ss::World world;
    // Disabled, so nothing is downloaded: the text is handed over as the download's body.
    world.LoadSceneJson(
        R"({"objects": [{"name": "Boss", "components": [{"type": "RemoteAI", "enabled": false}]}]})",
        "recordings_fuzz.json");
    ss::RemoteAI* ai = world.Find("Boss")->GetComponent<ss::RemoteAI>();
    if (!ai) __builtin_trap();
    ss::Random::Seed(1);
    if (!ai->processJSOnData(text)) return 0;
    if (ai->joints.size() != ai->pos.size() / ss::protocol::kValuesPerSample) __builtin_trap();
    ai->Filler();
    // One sample a tenth of a second; a few frames more than there are samples ends any replay.
    for (size_t frame = 0; frame < ai->joints.size() + 3; ++frame) world.Frame(ss::RemoteAI::kSampleSeconds);
    if (ai->NextSample() < 0 || static_cast<size_t>(ai->NextSample()) > ai->joints.size()) __builtin_trap();
    const ss::Vec3 p = ai->lastPos;
    const ss::Quat q = ai->lastRot;
    if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z) || !Finite(q.x) || !Finite(q.y) || !Finite(q.z) ||
        !Finite(q.w))
        __builtin_trap();
    return 0;
}
