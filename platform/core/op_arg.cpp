/*
 * Converts the one value an operation was called with into the type its parameter needs. The plain
 * conversions look for their own type first, then for the other plain types, and end in 0, false
 * or "" when the argument is empty or holds an object. Objects convert to nothing else, and
 * nothing else converts to an object.
 */
#include "platform/core/op_arg.h"

#include <cstdlib>

namespace ss {

int OpArg::AsInt() const {
    if (auto* i = std::get_if<int>(&value)) return *i;
    // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    // atoi reads leading digits and gives 0 when there are none: "12abc" is 12, "abc" is 0.
    if (auto* s = std::get_if<std::string>(&value)) return std::atoi(s->c_str());
    return 0;
}

float OpArg::AsFloat() const {
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0f : 0.0f;
    if (auto* s = std::get_if<std::string>(&value)) return static_cast<float>(std::atof(s->c_str()));
    return 0;
}

bool OpArg::AsBool() const {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* i = std::get_if<int>(&value)) return *i != 0;
    if (auto* f = std::get_if<float>(&value)) return *f != 0;
    // Only these two exact texts are true: "True" and "2" are false, although the number 2 is
    // true.
    if (auto* s = std::get_if<std::string>(&value)) return *s == "true" || *s == "1";
    return false;
}

std::string OpArg::AsString() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    // to_string writes six decimals, so 0.5f becomes "0.500000".
    if (auto* f = std::get_if<float>(&value)) return std::to_string(*f);
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return "";
}

Object* OpArg::AsObject() const {
    if (auto* o = std::get_if<Object*>(&value)) return *o;
    return nullptr;
}

}  // namespace ss
