#pragma once
// A community request script paired with its status panel class: its reports go to that class's
// status text (cleaned of control characters and cut to length, since most of it comes from the
// service) and its successes raise that class's login event with (field 1, 0, 0, 0). Base is the
// template itself, or a kind of script built on it (RecordList).
#include <string>

#include "game/community/CommunityRequest.h"
#include "game/community/ShownText.h"

namespace ss {

template <class Panel, class Base = CommunityRequest>
class RequestScript : public Base {
 protected:
    void Report(const std::string& text) override { Panel::UpdateDescription(ShownText::Clean(text)); }
    void RaiseLogin(const std::string& name) override { Panel::OnLoginEvent(name, 0, 0, 0); }
};

}  // namespace ss
