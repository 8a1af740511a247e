// The community service's query strings and form bodies: any bytes decode into fields without
// fault, and a decoded value is never longer than what it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "servers/community/form_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view encoded(reinterpret_cast<const char*>(data), size);
    const ss::server::FormFields fields = ss::server::FormFields::Parse(encoded);
    if (ss::server::FormFields::Decode(encoded).size() > encoded.size()) __builtin_trap();
    for (const char* name : {"name", "myid", "myname", "password", "subject", "key", ""}) fields.Get(name);
    if (fields.Size() > encoded.size() + 1) __builtin_trap();
    return 0;
}
