/*
 * Posts the contact form and stores the number that comes back. The button path runs from
 * mesajj_gonder() through the delay in bekle() to StartRequest(), while Login() skips the first
 * two and sends the members as they stand.
 */
#include "game/community/mesaj_gonder.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/input_field.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(mesaj_gonder, CommunityRequest) {
    CommunityRequest::DescribeConfiguredUrl(c);
    c.Field("m_Mail", &mesaj_gonder::m_Mail);
    c.Field("m_Subject", &mesaj_gonder::m_Subject);
    c.Field("myids", &mesaj_gonder::myids);
    CommunityRequest::DescribeRememberMe(c);
    c.Field("versiyon", &mesaj_gonder::versiyon);
    c.Field("mail", &mesaj_gonder::mail);
    c.Field("subje", &mesaj_gonder::subje);
    c.Field("panel_multi", &mesaj_gonder::panel_multi);
    c.Operation("Login", &mesaj_gonder::Login);
    c.Operation("mesajj_gonder", &mesaj_gonder::mesajj_gonder);
    c.Operation("bekle", &mesaj_gonder::bekle);
}

void mesaj_gonder::OnCreate() {
    CommunityRequest::OnCreate();
    ResolveConfiguredUrl("mesaj_gonder");
}

void mesaj_gonder::mesajj_gonder() {
    // The boxes are copied before the wait, so later typing does not alter this message. A box
    // that is not linked leaves the member's earlier value to be sent.
    if (mail) m_Mail = mail->text;
    if (subje) m_Subject = subje->text;
    myids = MyidText();
    StartRoutine(bekle());
}

Routine mesaj_gonder::bekle() {
    co_await WaitGameSeconds(kDelay);
    StartRequest();
}

void mesaj_gonder::AfterSplit() { Log::Debug("arkadas"); }

void mesaj_gonder::OnSuccess(const Fields& fields) {
    myid = protocol::ReadNumber(fields[1]);
    // This key is spelled "myid", unlike the "Myid" that my_id writes.
    Prefs::SetInt("myid", myid);
}

}  // namespace ss
