#pragma once
// A developer utility: at start it downloads OriginalJsonSite (scene data), keeps the text and
// shows its member "CAM1POSX", as JSON text in upper case, in CountryName and the log. A failed
// download keeps the earlier text (none at first) and shows nothing; so does a text that is not
// JSON or lacks the member.
#include <optional>
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class Text;

class DataLoader : public Behaviour {
 public:
    std::string OriginalJsonSite;  // set in the scene
    Text* CountryName = nullptr;   // set in the scene
    std::optional<std::string> JsonDataString;

    void OnStart() override;

 private:
    Routine Fetch();
};

}  // namespace ss
