// Scene data as the game reads it from content/: any bytes must either load or stop with the
// one SceneDataError message (exit 1 in the game); any other exception, a crash or undefined
// behaviour is a finding. Prefabs named by the input come from the real content folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "json_mutator.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

SS_JSON_MUTATOR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ss::Log::SetLevel(ss::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    ss::World world;
    world.SetContentRoot(SS_SOURCE_DIR "/content");
    try {
        ss::SceneLoader::Load(world, std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const ss::SceneDataError&) {
    }
    world.DiscardUnawakened();  // read, never started
    return 0;
}
