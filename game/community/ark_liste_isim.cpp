/*
 * Sends the neighbouring friend list's names as one comma-joined string and collects the names
 * that come back. Show_name builds the string and the address, then Login starts the request.
 */
#include "game/community/ark_liste_isim.h"

#include "game/community/ark_liste_id.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER(ark_liste_isim, CommunityRequest) {
    c.Field("arkadas_listesi", &ark_liste_isim::arkadas_listesi);
    c.Operation("Show_name", &ark_liste_isim::Show_name);
    c.Operation("Login", &ark_liste_isim::Login);
}

void ark_liste_isim::Show_name() {
    isimler.clear();
    if (const ark_liste_id* friends = GetObject().GetComponent<ark_liste_id>()) {
        for (size_t i = 0; i < friends->ids.size(); ++i) {
            isimler += friends->ids[i];
            // No comma follows the last name: Ali, Can and Ece give "Ali,Can,Ece".
            if (i + 1 < friends->ids.size()) isimler += ",";
        }
    }
    // Set before Login, which does not build an address itself.
    LoginPHP_URL = ServiceUrl(kPath, "myid", isimler);
    Login();
}

void ark_liste_isim::Login() {
    StartRequest();
    m_User = MyidText();
}

void ark_liste_isim::OnSuccess(const Fields& fields) {
    Log::Debug("tamamdir_isimle<r");
    for (const std::string& name : protocol::ReadNames(fields)) {
        Log::Debug("Login ", name);
        arkadas = name;
        // Nothing here empties ids, so repeated lookups pile up.
        ids.push_back(name);
    }
}

}  // namespace ss
