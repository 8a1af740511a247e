/*
 * Looks up the player's id by name every time the object is enabled. The name has to exist before
 * the URL is built, so EnsureUsername() comes first.
 */
#include "game/community/my_id.h"

#include "game/community/CommunityIdentity.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(my_id, CommunityRequest) {
    c.Field("myid", &my_id::myid);
    c.Operation("Login", &my_id::Login);
}

void my_id::OnEnable() {
    const std::string username = CommunityIdentity::EnsureUsername();
    LoginPHP_URL = ServiceUrl(kPath, "myname", username);
    Log::Debug("My username", username);
    Login();
}

void my_id::Login() {
    StartRequest();
    // Set after the start, so the id becomes the form's name for the next request, not this one.
    m_User = MyidText();
}

bool my_id::Usable(const Fields& fields) const {
    int32_t id = 0;
    // Only whether the field parses matters here; OnSuccess() reads the number again.
    return protocol::TryReadNumber(fields[1], id);
}

void my_id::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields[1]);
    Log::Debug("okeyy");
    myid = protocol::ReadNumber(fields[1]);
    Prefs::SetInt("Myid", myid);
}

}  // namespace ss
