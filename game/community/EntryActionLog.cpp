/*
 * Writes an answer's diagnostics as debug lines, passing the body through ShownText::Clean with a
 * limit of 500.
 */
#include "game/community/EntryActionLog.h"

#include "game/community/ShownText.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace ss {

void EntryActionLog::Body(const std::string& body) { Log::Debug(ShownText::Clean(body, 500)); }

void EntryActionLog::Success(const std::vector<std::string>& fields) {
    // An answer without field 1 counts as "failed".
    if (Prefs::GetInt("User") != 1)
        Log::Debug(fields.size() > 1 && fields[1] == "Success" ? "Success" : "failed");
    Log::Debug("yok");
}

}  // namespace ss
