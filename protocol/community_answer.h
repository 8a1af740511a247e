#pragma once
// The community service's answers: one line of text split at every comma. Field 0 is the status;
// only "Login Done", compared exactly, means success, and any other body is the failure message.
// Record lists follow as (name, id, ignored) triples from field 1; name lists put a name at every
// odd field. Numbers are 32-bit decimal, read leniently. Standard library only; any thread.
//
// The same module writes the answers on the service side, so both ends agree by construction.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ss::protocol {

inline constexpr std::string_view kLoginDone = "Login Done";
// The header every request of the game carries its install secret in (never logged).
inline constexpr const char* kSecretHeader = "X-Somersault-Secret";

// Every comma splits; empty fields stay, nothing is trimmed. An empty body is one empty field.
std::vector<std::string> SplitAnswer(std::string_view body);
bool IsSuccess(const std::vector<std::string>& fields);

// Surrounding white space and one leading sign are accepted; anything else, or a value outside
// the 32-bit range, is not a number.
bool TryReadNumber(std::string_view field, int32_t& out);
// The answer convention's reading: 0 when the field is not a number.
int32_t ReadNumber(std::string_view field);
// Field i read as a number, 0 when it is missing or not one.
int32_t NumberAt(const std::vector<std::string>& fields, size_t i);

struct AnswerRecord {
    std::string name;
    std::string id;
};
// Record k at fields 3k+1 (name) and 3k+2 (id); a record counts once its id field exists, and the
// third field of the last record may be missing.
std::vector<AnswerRecord> ReadRecords(const std::vector<std::string>& fields);
// The fields at odd positions after the status.
std::vector<std::string> ReadNames(const std::vector<std::string>& fields);

// ---- the service side ----
// "Login Done" and the values, comma-joined. Values must be safe (below).
std::string SuccessAnswer(const std::vector<std::string>& values);
// "Login Done" then name, id and the third field for every record.
struct RecordOut {
    std::string name;
    std::string id;
    std::string extra;
};
std::string RecordListAnswer(const std::vector<RecordOut>& records);
// Text a player may have typed: well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) without control characters (C0, DEL, C1), so it can be stored and served as it is.
bool IsText(std::string_view value);
// A value that can travel in a field: text (above) with no comma (it would split).
bool IsSafeValue(std::string_view value);

// ---- both sides ----
// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), so a value
// keeps its meaning inside a query or a form.
std::string PercentEncode(std::string_view value);

}  // namespace ss::protocol
