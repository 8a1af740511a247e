#pragma once
// The latest players, fetched two game seconds after start (bekle, called by name), so the
// friend and request lists beside it have usually arrived: the player, friends and anyone with a
// request either way are left out. Login() runs it again and appends.
#include "game/community/RecordList.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_son_20.h"

namespace ss {

class Object;

class son_20 : public RequestScript<bl_son_20, RecordList> {
 public:
    static constexpr const char* kPath = "multi/bl_son_20.php";
    static constexpr float kDelay = 2;  // game seconds after start

    Object* arkadas_listesi = nullptr;

    void Login() { StartAndTakeId(); }
    void bekle();
    void OnStart() override { Invoke("bekle", kDelay); }

 protected:
    Checks GetChecks() const override { return Checks::SelfAndOthers; }
};

}  // namespace ss
