// Input scripts (--input): any text either parses into events the runner can play (finite,
// non-negative times in order, finite canvas coordinates) or is refused with a one-line error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto events =
        ss::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error);
    if (!events) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    double last = 0;
    for (const ss::ScriptEvent& e : *events) {
        if (!std::isfinite(e.time) || e.time < last) __builtin_trap();
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) __builtin_trap();
        last = e.time;
    }
    return 0;
}
