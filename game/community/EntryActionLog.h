#pragma once
// The diagnostic lines the answer of an entry action or of the message close leaves in the
// developer log: the body before it is split, then "Success" or "failed" (only while the stored
// "User" is not 1) and "yok" on a success.
#include <string>
#include <vector>

namespace ss {

class EntryActionLog {
 public:
    static void Body(const std::string& body);
    static void Success(const std::vector<std::string>& fields);
};

}  // namespace ss
