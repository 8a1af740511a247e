/*
 * Fetches one number from a configured endpoint and keeps it both in bot and in the preferences.
 * OnCreate() resolves the URL, OnStart() or Login() sends the request, and OnSuccess() stores
 * field 1 of the answer.
 */
#include "game/community/botkontrol.h"

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(botkontrol, CommunityRequest) {
    CommunityRequest::DescribeConfiguredUrl(c);
    c.Field("bot", &botkontrol::bot);
    c.Operation("Login", &botkontrol::Login);
}

void botkontrol::OnCreate() {
    CommunityRequest::OnCreate();
    ResolveConfiguredUrl("botkontrol");
}

void botkontrol::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields[1]);
    Log::Debug("havasarti", fields[1]);
    bot = protocol::ReadNumber(fields[1]);
    Prefs::SetInt("YapayzekaYok", bot);
}

}  // namespace ss
