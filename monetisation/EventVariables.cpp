#include "monetisation/EventVariables.h"

#include <sstream>

#include "game/PrefManager.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace ss {

EventVariables* EventVariables::_instance = nullptr;

namespace {
// Score sent with every progression event.
constexpr int kProgressionScore = 1500;
constexpr const char* kLevelCountKey = "LevelCount";

std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// One event, to the log and the in-memory list. The social event is written first, then the
// progression event, as the services expect them.
template <class... A>
void Record(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    Log::Info("analytics: ", s.str());
    Journal().push_back(s.str());
}
}  // namespace

SS_REGISTER(EventVariables, Behaviour) {
    c.Operation("LevelStart", &EventVariables::LevelStart);
    c.Operation("LevelFail", &EventVariables::LevelFail);
    c.Operation("LevelComplete", &EventVariables::LevelComplete);
}

SS_STATIC_RESET(EventVariables) {
    EventVariables::_instance = nullptr;
    Journal().clear();
}

const std::vector<std::string>& EventVariables::Logged() { return Journal(); }
void EventVariables::ClearLogged() { Journal().clear(); }

void EventVariables::OnCreate() { _instance = this; }

void EventVariables::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void EventVariables::LevelStart() {
    const int level = PrefManager::GetLevel() + 1;
    Record("LevelStart fb_level=", level);
    Record("progression Start LevelStart ", level, " score=", kProgressionScore);
    LogTestEvent();
}

void EventVariables::LogTestEvent() { Record("Test TestParameter=", Prefs::GetInt(kLevelCountKey)); }

void EventVariables::LevelFail(float time) {
    const int level = PrefManager::GetLevel() + 1;
    Record("LevelFail fb_level=", level, " fb_description=", time);
    Record("progression Fail LevelFail ", level, " score=", kProgressionScore);
}

// The stored level still names the level just won, so the one reported is the next one.
void EventVariables::LevelComplete(float time) {
    const int level = PrefManager::GetLevel() + 2;
    Record("LevelComplete fb_level=", level, " fb_description=", time);
    Record("progression Complete LevelComplete ", level, " score=", kProgressionScore);
}

}  // namespace ss
