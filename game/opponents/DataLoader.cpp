/*
 * Downloads a JSON object once at start and puts one of its members on screen and in the log,
 * giving up quietly at whichever step has nothing to show.
 */
#include "game/opponents/DataLoader.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(DataLoader, Behaviour) {
    c.Field("OriginalJsonSite", &DataLoader::OriginalJsonSite);
    c.Field("CountryName", &DataLoader::CountryName);
}

void DataLoader::OnStart() { StartRoutine(Fetch()); }

Routine DataLoader::Fetch() {
    const HttpResponse r = co_await Http().Get(OriginalJsonSite);
    if (r.Failed()) {
        Log::Warn("DataLoader: ", r.ErrorText());
        co_return;
    }
    JsonDataString = r.body;
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so ends at the check below.
    const nlohmann::json doc = nlohmann::json::parse(*JsonDataString, nullptr, false);
    if (!doc.is_object() || !doc.contains("CAM1POSX")) co_return;
    // dump() gives JSON text, so a string member keeps its quotes: "abc" shows as "ABC" with them.
    std::string shown = doc["CAM1POSX"].dump();
    // The unsigned char parameter matters: toupper is undefined for negative char values, which
    // UTF-8 bytes can be.
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    if (CountryName) CountryName->text = shown;
    Log::Info(shown);
}

}  // namespace ss
