#pragma once
#include <string>

namespace ss {

// Handed to Component::CheckData after a scene or prefab is read: Fail stops the load with a
// message naming the file, the object path and the field.
class DataCheck {
 public:
    virtual ~DataCheck() = default;
    [[noreturn]] virtual void Fail(const std::string& field, const std::string& message) = 0;
};

}  // namespace ss
