#pragma once
// The friend requests this player has received, fetched at start and by Login(); the player's
// own record is left out.
#include "game/community/RecordList.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_ark_istek.h"

namespace ss {

class Object;

class ark_istek : public RequestScript<bl_ark_istek, RecordList> {
 public:
    static constexpr const char* kPath = "multi/bl_ark_istek.php";

    Object* istek_listesi = nullptr;

    void Login();
    void OnStart() override { Login(); }

 protected:
    Checks GetChecks() const override { return Checks::Self; }
};

}  // namespace ss
