#pragma once
// The community service's endpoints: every answer is one line, "Login Done" and its fields on
// success, a short reason a player can read otherwise (both with HTTP 200, as the game expects);
// 429 when an address asks too often, 500 when the storage fails.
//
// Who is asking: every request carries the install's secret in a header. The account of a name
// is bound to the secret that made it; a request that acts for an id, or reads its private
// lists (friends, requests either way, administrator messages), must carry that id's secret.
// Public: the latest players, the search, names for ids, the start-up message, the weather and
// the opponent switch. Names travel inside answers, so a name with a comma or a control
// character is refused when the account is made. Thread-safe; handlers run on worker threads.
#include <memory>
#include <string>

#include "servers/common/request_limiter.h"
#include "servers/community/community_limits.h"
#include "servers/community/community_store.h"
#include "servers/community/form_fields.h"

namespace httplib {
class Server;
}

namespace ss::server {

class CommunityService {
 public:
    // The endpoint paths; the last seven are the ones the game's settings point its configured
    // scripts at.
    static constexpr const char* kMyId = "/multi/bl_my_id.php";
    static constexpr const char* kAdminMessage = "/multi/bl_admin_mesaj_vask.php";
    static constexpr const char* kAdminClose = "/multi/bl_admin_mesaj_vask_kapat.php";
    static constexpr const char* kSearch = "/multi/bl_arama.php";
    static constexpr const char* kReceived = "/multi/bl_ark_istek.php";
    static constexpr const char* kFriends = "/multi/bl_ark_liste.php";
    static constexpr const char* kSent = "/multi/bl_yolladiklarim.php";
    static constexpr const char* kLatest = "/multi/bl_son_20.php";
    static constexpr const char* kNames = "/multi/bl_ark_liste_isim.php";
    static constexpr const char* kStartup = "/multi/bl_giris_mesaj.php";
    static constexpr const char* kOpponents = "/multi/bl_botkontrol.php";
    static constexpr const char* kWeather = "/multi/bl_hava_sarti.php";
    static constexpr const char* kContact = "/multi/bl_mesaj_gonder.php";
    static constexpr const char* kAdd = "/multi/bl_ekle.php";
    static constexpr const char* kAccept = "/multi/bl_kabul.php";
    static constexpr const char* kReject = "/multi/bl_red.php";

    struct Answer {
        int status = 200;
        std::string body;
    };

    CommunityService(CommunityStore& store, CommunityLimits limits);

    // Adds every endpoint (POST; GET answers the same, for a browser) to the server.
    void Install(httplib::Server& server);
    // One request: the path, the query and form fields, the secret header and the address.
    Answer Handle(const std::string& path, const FormFields& query, const FormFields& form,
                  const std::string& secret, const std::string& address);

 private:
    Answer Dispatch(const std::string& path, const FormFields& query, const FormFields& form,
                    const std::string& secret);
    // The id of the query (or form) field "myid" when its owner is asking; else the failure.
    bool Authorize(const std::string& idText, const std::string& secret, int64_t& id, Answer& failure);
    bool ValidName(const std::string& name) const;

    CommunityStore& store_;
    CommunityLimits limits_;
    std::unique_ptr<RequestLimiter> limiter_;
};

}  // namespace ss::server
