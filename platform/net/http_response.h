#pragma once
// What a finished HTTP request gives a routine: the status, the body text and, when no answer
// came (refused, timed out, too large, bad address), a network error text.
#include <string>

namespace ss {

struct HttpResponse {
    long status = 0;    // the HTTP status of the answer; 0 when none came
    std::string body;   // the answer's body, as received
    std::string error;  // why no usable answer came; empty when one did

    bool NetworkError() const { return !error.empty(); }
    bool HttpError() const { return error.empty() && (status < 200 || status >= 400); }
    bool Failed() const { return NetworkError() || HttpError(); }
    // The text to log for a failure: the network error, else "HTTP <status>".
    std::string ErrorText() const { return NetworkError() ? error : "HTTP " + std::to_string(status); }
};

}  // namespace ss
