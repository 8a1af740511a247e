#pragma once
// The one place the renderer takes OpenGL ES 3.0 from. Include only from platform/render .cpp
// files; headers keep GL names out so the game never sees them.
#include <GLES3/gl3.h>

#include <cstdio>

#include "platform/log/log.h"

namespace ss {

// Drains the GL error queue and logs what it held. Returns true when there was none. Called at
// a few fixed points per frame (not after every call) so a bad state shows up in the log once.
inline bool LogGlErrors(const char* where) {
    bool clean = true;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
        Log::Warn("GL error ", code, " in ", where);
        clean = false;
    }
    return clean;
}

}  // namespace ss
