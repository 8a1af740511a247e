#pragma once
// The optional argument of an operation called by name (a button binding's argument).
#include <string>
#include <variant>

namespace ss {

class Object;

struct OpArg {
    std::variant<std::monostate, int, float, bool, std::string, Object*> value;

    OpArg() = default;
    OpArg(int v) : value(v) {}
    OpArg(float v) : value(v) {}
    OpArg(bool v) : value(v) {}
    OpArg(std::string v) : value(std::move(v)) {}
    OpArg(const char* v) : value(std::string(v)) {}
    OpArg(Object* v) : value(v) {}

    bool Empty() const { return value.index() == 0; }
    int AsInt() const;
    float AsFloat() const;
    bool AsBool() const;
    std::string AsString() const;
    Object* AsObject() const;
};

}  // namespace ss
