/*
 * Fetches the received requests afresh, emptying the lists first because ReadRecords only appends
 * to them.
 */
#include "game/community/ark_istek.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(ark_istek, RecordList) {
    c.Field("istek_listesi", &ark_istek::istek_listesi);
    c.Operation("Login", &ark_istek::Login);
}

void ark_istek::Login() {
    ClearLists();
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    StartAndTakeId();
}

}  // namespace ss
