// The community service's answers as the game reads them: any body splits into fields, and the
// status, the numbers, the records and the names read from them without fault; a number read
// is in the 32-bit range by construction, and a record's fields come from the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/community_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> fields = ss::protocol::SplitAnswer(body);
    if (fields.empty()) __builtin_trap();
    ss::protocol::IsSuccess(fields);
    for (size_t i = 0; i <= fields.size(); ++i) ss::protocol::NumberAt(fields, i);
    for (const std::string& f : fields) {
        int32_t n = 0;
        ss::protocol::TryReadNumber(f, n);
        ss::protocol::ReadNumber(f);
        ss::protocol::PercentEncode(f);
        ss::protocol::IsSafeValue(f);
    }
    for (const ss::protocol::AnswerRecord& r : ss::protocol::ReadRecords(fields))
        if (r.name.size() > body.size() || r.id.size() > body.size()) __builtin_trap();
    ss::protocol::ReadNames(fields);
    return 0;
}
