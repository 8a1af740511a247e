/*
 * Fetches the weather number that hava_degistir applies to the scene.
 */
#include "game/community/hava_Sarti.h"

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(hava_Sarti, CommunityRequest) {
    CommunityRequest::DescribeConfiguredUrl(c);
    c.Field("havasartii", &hava_Sarti::havasartii);
    c.Operation("Login", &hava_Sarti::Login);
}

void hava_Sarti::OnCreate() {
    CommunityRequest::OnCreate();
    ResolveConfiguredUrl("hava_Sarti");
}

void hava_Sarti::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields[1]);
    Log::Debug("havasarti", fields[1]);
    havasartii = protocol::ReadNumber(fields[1]);
    // hava_degistir reads this key at its start and again one game second later, so an answer
    // stored in between still decides the full preset.
    Prefs::SetInt("hava_sarti", havasartii);
}

}  // namespace ss
