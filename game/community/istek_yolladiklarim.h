#pragma once
// The friend requests this player has sent, fetched once at start; the player's own record is
// left out. Login() runs it again and appends to the lists it has.
#include "game/community/RecordList.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_ark_istek_yolladiklarim.h"

namespace ss {

class Object;

class istek_yolladiklarim : public RequestScript<bl_ark_istek_yolladiklarim, RecordList> {
 public:
    static constexpr const char* kPath = "multi/bl_yolladiklarim.php";

    Object* istek_listesi = nullptr;

    void Login() { StartAndTakeId(); }
    void OnStart() override;

 protected:
    Checks GetChecks() const override { return Checks::Self; }
};

}  // namespace ss
