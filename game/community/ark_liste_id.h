#pragma once
// The friend list, fetched at start and by Login(): every record is kept as it comes.
#include "game/community/RecordList.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_ark_liste.h"

namespace ss {

class Object;

class ark_liste_id : public RequestScript<bl_ark_liste, RecordList> {
 public:
    static constexpr const char* kPath = "multi/bl_ark_liste.php";

    Object* arkadas_listesi = nullptr;

    void Login();
    void OnStart() override { Login(); }

 protected:
    Checks GetChecks() const override { return Checks::None; }
};

}  // namespace ss
