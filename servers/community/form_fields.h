#pragma once
// The fields of a URL-encoded query or form body ("a=1&b=x%2Cy"): '+' is a space, %XX a byte,
// a malformed escape stays as it stands, a name without '=' has an empty value. The first of
// repeated names wins. Any thread.
#include <map>
#include <string>
#include <string_view>

namespace ss::server {

class FormFields {
 public:
    FormFields() = default;
    static FormFields Parse(std::string_view encoded);
    static std::string Decode(std::string_view encoded);

    bool Has(const std::string& name) const { return fields_.count(name) > 0; }
    // The value, or "" when the field is missing.
    std::string Get(const std::string& name) const;
    size_t Size() const { return fields_.size(); }

 private:
    std::map<std::string, std::string> fields_;
};

}  // namespace ss::server
