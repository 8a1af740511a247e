/*
 * Fetches the friend list afresh. Until the answer arrives it is empty, so cross-checks against it
 * drop nobody.
 */
#include "game/community/ark_liste_id.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(ark_liste_id, RecordList) {
    c.Field("arkadas_listesi", &ark_liste_id::arkadas_listesi);
    c.Operation("Login", &ark_liste_id::Login);
}

void ark_liste_id::Login() {
    LoginPHP_URL = ServiceUrl(kPath, "myid", MyidText());
    ClearLists();
    StartAndTakeId();
}

}  // namespace ss
