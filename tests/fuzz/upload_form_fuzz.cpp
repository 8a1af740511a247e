// The recording server's upload form: any fields (names and values of any bytes, one field a
// line as "name=value") are either accepted as a recording that holds what the checks promise
// or refused with a one-line reason, before anything is stored; the stored form made on the way
// gives back the motion text byte for byte, and any motion text is read in it as the protocol
// reads it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "protocol/motion_text.h"
#include "servers/recording/packed_motion.h"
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
    std::string back;
    if (check.ok && !check.recording.packedPosRot.empty() &&
        (!ss::server::UnpackMotionText(check.recording.packedPosRot, back) || back != check.recording.posRot))
        __builtin_trap();
    // The whole input as a motion text: read while packing as the protocol reads it, or refused.
    std::vector<ss::protocol::MotionSample> expected, got;
    std::string error;
    const bool ok = ss::protocol::ParseUploadText(text, expected, error);
    const auto packed = ss::server::ReadMotionDigits(text, got);
    if (packed && (!ok || got.size() != expected.size() ||
                   std::memcmp(got.data(), expected.data(), got.size() * sizeof got[0]) != 0))
        __builtin_trap();
    if (const auto digits = ss::server::PackMotionDigits(text))
        if (!ss::server::UnpackMotionText(*digits, back) || back != text) __builtin_trap();
    return 0;
}
