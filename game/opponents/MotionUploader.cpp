/*
 * Joins the collected samples into one text and posts it with the player's level, name and
 * language to the path the concrete class names. UploadVariables builds the text before starting
 * the routine, and hasStr tells the routine that there is a text to send.
 */
#include "game/opponents/MotionUploader.h"

#include "game/flow/PrefManager.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "protocol/motion_text.h"

namespace ss {

SS_REGISTER_ABSTRACT(MotionUploader, Behaviour) {
    c.Operation("UploadVariables", &MotionUploader::UploadVariables);
}

std::string MotionUploader::ServerUrl(const std::string& path) {
    std::string base = Settings::GetString("recording.url", kDefaultServer);
    if (base.empty() || base.back() != '/') base += '/';
    return base + path;
}

void MotionUploader::UploadVariables() {
    // Afresh each time: appending to the last upload's text would send every sample again.
    if (!posRot.empty()) {
        str.clear();
        for (const std::string& sample : posRot) {
            // The separator also follows the last sample, so the text ends in one; RemoteAI's
            // reading loop copes with that.
            temp_str = sample + protocol::kValueSeparator;
            str += temp_str;
        }
        hasStr = true;
    }
    StartRoutine(Upload());
}

Routine MotionUploader::Upload() {
    if (!hasStr) co_return;
    const FormFields form{{"posRot", str},
                          {"level", std::to_string(PrefManager::GetLevel())},
                          {"PLayerName", PrefManager::GetPlayerName()},
                          {"Country", Device::SystemLanguage()}};
    const HttpResponse r = co_await Http().PostForm(ServerUrl(UploadPath()), form);
    if (r.Failed())
        Log::Warn(r.ErrorText());
    else
        Log::Info("Form upload complete!");
}

}  // namespace ss
