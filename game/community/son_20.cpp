/*
 * Fetches the latest players; bekle() builds the URL when it runs, so it uses the id stored by
 * then.
 */
#include "game/community/son_20.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(son_20, RecordList) {
    c.Field("arkadas_listesi", &son_20::arkadas_listesi);
    c.Operation("Login", &son_20::Login);
    c.Operation("bekle", &son_20::bekle);
}

void son_20::bekle() {
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    Login();
}

}  // namespace ss
