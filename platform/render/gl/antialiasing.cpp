/*
 * Chooses an antialiasing mode by looking for known software renderer names in the driver's
 * string, and converts modes to and from their setting names, with AntialiasingName as the one
 * source of spelling.
 */
#include "platform/render/gl/antialiasing.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ss {

Antialiasing AntialiasingFor(std::string_view glRenderer) {
    std::string name(glRenderer);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (name.find(software) != std::string::npos) return Antialiasing::None;
    return Antialiasing::Msaa;
}

bool ParseAntialiasing(std::string_view name, Antialiasing& out) {
    // A mode left out of this list has a name but cannot be parsed.
    for (Antialiasing mode : {Antialiasing::None, Antialiasing::Fxaa, Antialiasing::Msaa})
        if (name == AntialiasingName(mode)) {
            out = mode;
            return true;
        }
    return false;
}

const char* AntialiasingName(Antialiasing mode) {
    switch (mode) {
        case Antialiasing::None:
            return "none";
        case Antialiasing::Fxaa:
            return "fxaa";
        case Antialiasing::Msaa:
            return "msaa";
    }
    return "none";
}

}  // namespace ss
