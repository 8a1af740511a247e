/*
 * Tells the service to close the message, after a delay. mesaj_kapat starts the routine bekle,
 * which waits and then calls Login to send the request.
 */
#include "game/community/admin_mesaji.h"

#include "game/community/EntryActionLog.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(admin_mesaji, CommunityRequest) {
    c.Field("admin_mesaj_panel", &admin_mesaji::admin_mesaj_panel);
    c.Operation("Login", &admin_mesaji::Login);
    c.Operation("mesaj_kapat", &admin_mesaji::mesaj_kapat);
    c.Operation("bekle", &admin_mesaji::bekle);
}

void admin_mesaji::Login() {
    myid = Prefs::GetInt("Myid");
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    StartRequest();
}

void admin_mesaji::mesaj_kapat() {
    myid = Prefs::GetInt("Myid");
    StartRoutine(bekle());
}

Routine admin_mesaji::bekle() {
    co_await WaitGameSeconds(kDelay);
    // Login reads Myid again, so the request carries the id stored after the wait.
    Login();
}

void admin_mesaji::BeforeSplit(const std::string& body) { EntryActionLog::Body(body); }

void admin_mesaji::OnSuccess(const Fields& fields) {
    EntryActionLog::Success(fields);
    // The answer overwrites myid, but Login sets it again before each request.
    myid = protocol::ReadNumber(fields[1]);
}

}  // namespace ss
