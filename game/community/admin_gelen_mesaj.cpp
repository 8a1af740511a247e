/*
 * Asks the service for a message under the stored id and puts it on screen. Login starts the
 * request, OnSuccess fills the text, and AfterLoginEvent opens the panel.
 */
#include "game/community/admin_gelen_mesaj.h"

#include "game/community/ShownText.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(admin_gelen_mesaj, CommunityRequest) {
    c.Field("m_User", &admin_gelen_mesaj::m_User);
    c.Field("m_Password", &admin_gelen_mesaj::m_Password);
    CommunityRequest::DescribeRememberMe(c);
    c.Field("versiyon", &admin_gelen_mesaj::versiyon);
    c.Field("admin_mesaj_panel", &admin_gelen_mesaj::admin_mesaj_panel);
    c.Field("mesaj_text", &admin_gelen_mesaj::mesaj_text);
    c.Field("link", &admin_gelen_mesaj::link);
    c.Field("panel", &admin_gelen_mesaj::panel);
    c.Operation("Login", &admin_gelen_mesaj::Login);
    c.Operation("yonlendir", &admin_gelen_mesaj::yonlendir);
    c.Operation("kapat", &admin_gelen_mesaj::kapat);
}

void admin_gelen_mesaj::Login() {
    // BuildForm sends myid, so it is refreshed before the request starts.
    myid = Prefs::GetInt("Myid");
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    StartRequest();
}

void admin_gelen_mesaj::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields[1]);
    Log::Debug("Versiyon", fields[2]);
    // Index 2 is the highest read here, matching fieldsRead = 3 in GetShape; keep the two in step.
    versiyon = protocol::ReadNumber(fields[2]);
    // This text does not pass through Report, which cleans status texts, so it is cleaned here.
    if (mesaj_text) mesaj_text->SetText(ShownText::Clean(fields[1]));
}

void admin_gelen_mesaj::AfterLoginEvent() {
    if (admin_mesaj_panel) admin_mesaj_panel->SetActive(true);
}

void admin_gelen_mesaj::yonlendir() {
    // The buttons hide panel, a separate field from the admin_mesaj_panel opened above.
    if (panel) panel->SetActive(false);
    Device::OpenURL(link);
}

void admin_gelen_mesaj::kapat() {
    if (panel) panel->SetActive(false);
}

}  // namespace ss
