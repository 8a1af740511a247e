#pragma once
// Checks an upload form before anything of it is stored: the four fields of the game's form
// (each once), whole samples of finite values with unit rotations and status codes 0 to 11,
// hips inside the play field at a plausible speed, a printable name within its length, one of
// the 43 language names and a small level number. Thread-safe (no state).
#include <string>
#include <utility>
#include <vector>

#include "servers/recording/recording.h"
#include "servers/recording/upload_limits.h"

namespace ss::server {

struct UploadCheck {
    bool ok = false;
    std::string reason;   // one line, for the 400 answer, when refused
    Recording recording;  // what to store, when accepted
};

class UploadValidator {
 public:
    explicit UploadValidator(UploadLimits limits) : limits_(limits) {}
    UploadCheck Check(const std::vector<std::pair<std::string, std::string>>& fields) const;

    // UTF-8 without control characters; false otherwise. Counts characters into `count`.
    static bool PrintableText(const std::string& text, int& count);

 private:
    UploadLimits limits_;
};

}  // namespace ss::server
