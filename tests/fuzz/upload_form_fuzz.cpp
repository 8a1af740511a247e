// The recording server's upload form: any fields (names and values of any bytes, one field a
// line as "name=value") are either accepted as a recording that holds what the checks promise
// or refused with a one-line reason, before anything is stored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "servers/recording/upload_validator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        fields.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
        start = end + 1;
    }
    static const ss::server::UploadValidator validator{ss::server::UploadLimits{}};
    const ss::server::UploadCheck check = validator.Check(fields);
    if (!check.ok && (check.reason.empty() || check.reason.find('\n') != std::string::npos)) __builtin_trap();
    return 0;
}
