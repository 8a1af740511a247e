#pragma once
// The headless runner's input script: one event per line, '#' starts a comment.
//   <t> click <object path>          press and release at the centre of a UI object
//   <t> down <x> <y>                 pointer press (canvas coordinates, origin top left)
//   <t> drag <x> <y>
//   <t> up <x> <y>
//   <t> key <NAME>                   a developer key, pressed for one frame
//   <t> type <object path> <text>    types into an input field and ends the edit
// t is seconds of real time since start. Paths with spaces go in double quotes.
#include <optional>
#include <string>
#include <vector>

#include "platform/math/vec2.h"

namespace ss {

struct ScriptEvent {
    enum class Kind { Click, Down, Drag, Up, Key, Type };
    double time = 0;
    Kind kind = Kind::Click;
    std::string path;  // click, type
    Vec2 position;     // down, drag, up
    std::string key;   // key
    std::string text;  // type
    int line = 0;
};

class InputScript {
 public:
    // nullopt and a one-line error ("file:line: message") on a malformed line.
    static std::optional<std::vector<ScriptEvent>> Parse(const std::string& text, const std::string& fileName,
                                                         std::string& error);
};

}  // namespace ss
