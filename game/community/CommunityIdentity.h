#pragma once
// Who this install is to the community service. "Username" is the name the service knows the
// player by: written once, on first use, as the player's name (letters and digits only) with a
// random suffix, so two installs never share a name or an id. The install secret goes with every
// request in the protocol's secret header; the service binds it to the account when the account is
// made, so no other install can act as this player. Both come from the system's entropy, not the
// game's seeded generator. The secret is never logged or shown. Main thread only.
#include <string>

namespace ss {

class CommunityIdentity {
 public:
    static constexpr const char* kUsernameKey = "Username";
    static constexpr const char* kSecretKey = "CommunitySecret";
    static constexpr const char* kDefaultName = "Player";

    // The stored "Username", made and stored first when there is none.
    static std::string EnsureUsername();
    // The stored secret (32 hex digits), made and stored first when there is none.
    static std::string Secret();
    // A name made of the player's name and a fresh random suffix ("Ann-k3v9q2").
    static std::string MakeUsername(const std::string& playerName);
};

}  // namespace ss
