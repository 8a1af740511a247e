/*
 * Fetches the start-up message and drives the panels around it. OnCreate() fills in the URL and
 * password before OnStart() sends the request; OnSuccess() then keeps the version and link that
 * the buttons' operations use later.
 */
#include "game/community/giris_mesaji.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(giris_mesaji, CommunityRequest) {
    CommunityRequest::DescribeConfiguredUrl(c);
    c.Field("m_User", &giris_mesaji::m_User);
    CommunityRequest::DescribeRememberMe(c);
    c.Field("versiyon", &giris_mesaji::versiyon);
    c.Field("giris_panel", &giris_mesaji::giris_panel);
    c.Field("link", &giris_mesaji::link);
    c.Field("panel", &giris_mesaji::panel);
    c.Operation("Login", &giris_mesaji::Login);
    c.Operation("yonlendir", &giris_mesaji::yonlendir);
    c.Operation("kapat", &giris_mesaji::kapat);
}

void giris_mesaji::OnCreate() {
    CommunityRequest::OnCreate();
    ResolveConfiguredUrl("giris_mesaji");
    // m_Password is left out of the registered fields above, so this setting is where its value
    // comes from.
    m_Password = Settings::GetString("community.startupPassword");
}

void giris_mesaji::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields[1]);
    Log::Debug("Versiyon", fields[2]);
    versiyon = protocol::ReadNumber(fields[2]);
    Prefs::SetInt("giris_mesaj", versiyon);
    Log::Debug("giris mesaj :", fields[2]);
    // Index 3 is the last one read here, which is why GetShape() asks for fieldsRead = 4.
    link = fields[3];
    if (giris_panel) giris_panel->SetActive(true);
}

// Without a panel the link is still opened; link holds its scene value until a success replaces
// it.
void giris_mesaji::yonlendir() {
    if (panel) panel->SetActive(false);
    Device::OpenURL(link);
}

void giris_mesaji::kapat() {
    if (panel) panel->SetActive(false);
}

}  // namespace ss
