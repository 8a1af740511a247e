/*
 * Lists the player's sent requests; OnStart() builds the URL from the stored id before Login()
 * starts the fetch.
 */
#include "game/community/istek_yolladiklarim.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(istek_yolladiklarim, RecordList) {
    c.Field("istek_listesi", &istek_yolladiklarim::istek_listesi);
    c.Operation("Login", &istek_yolladiklarim::Login);
}

void istek_yolladiklarim::OnStart() {
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    Login();
}

}  // namespace ss
