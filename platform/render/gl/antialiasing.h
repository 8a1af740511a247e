#pragma once
// How the 3D scene's edges are smoothed. Multisampling costs a GPU little but doubles the work
// of a software renderer (Mesa's llvmpipe on every machine without a GPU), and there even a post
// pass over the finished picture (FXAA-like: blends across edges it finds in the picture's
// brightness) adds about half the scene's own cost, since every texture read is done by the
// CPU. So software renderers draw the scene straight to the screen, and FXAA is a setting for
// those who would rather pay for it. Plain functions, any thread.
#include <string>
#include <string_view>

namespace ss {

enum class Antialiasing { None, Fxaa, Msaa };

// What the GL implementation named by its GL_RENDERER string can afford: None on software
// renderers, Msaa on anything else.
Antialiasing AntialiasingFor(std::string_view glRenderer);
// "none", "fxaa" or "msaa" into `out`; false (out unchanged) for anything else.
bool ParseAntialiasing(std::string_view name, Antialiasing& out);
const char* AntialiasingName(Antialiasing mode);

}  // namespace ss
