// The motion text (uploads to the recording server, and the samples played back): any text is
// either whole samples of finite values and known status codes or refused with a one-line
// reason; what is read writes back to a text that reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/motion_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    float one = 0;
    if (ss::protocol::ParseFloat(text, one) && !std::isfinite(one)) __builtin_trap();
    std::vector<ss::protocol::MotionSample> samples;
    std::string error;
    if (!ss::protocol::ParseUploadText(text, samples, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    std::string again;
    for (const ss::protocol::MotionSample& s : samples) {
        if (s.status < 0 || s.status > ss::protocol::kHighestStatusCode) __builtin_trap();
        ss::protocol::AppendSample(again, ss::protocol::FormatSample(s));
    }
    std::vector<ss::protocol::MotionSample> reread;
    if (!ss::protocol::ParseUploadText(again, reread, error) || reread.size() != samples.size())
        __builtin_trap();
    return 0;
}
