#pragma once
#include <stdexcept>
#include <string>

namespace ss {

// A bad scene or prefab file. The message names the file, the object path and the field.
// The program stops with it; it is never caught inside a frame.
class SceneDataError : public std::runtime_error {
 public:
    using std::runtime_error::runtime_error;
};

}  // namespace ss
