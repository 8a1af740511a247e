/*
 * Runs one coroutine from start: it awaits the HTTP reply, logs a failed one, and otherwise parses
 * the body into a local record.
 */
#include "game/opponents/jsonController.h"

#include <nlohmann/json.hpp>

#include "game/opponents/jsonDataClass.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"

namespace ss {

SS_REGISTER(jsonController, Behaviour) { c.Field("jsonURL", &jsonController::jsonURL); }

void jsonController::OnStart() { StartRoutine(Fetch()); }

Routine jsonController::Fetch() {
    const HttpResponse r = co_await Http().Get(jsonURL);
    if (r.Failed()) {
        Log::Warn("jsonController: ", r.ErrorText());
        co_return;
    }
    jsonDataClass record;
    // With exceptions off, malformed text parses to a discarded value, which is no object, so
    // FromJson returns false and the record stays empty.
    jsonDataClass::FromJson(nlohmann::json::parse(r.body, nullptr, false), record);
}

}  // namespace ss
