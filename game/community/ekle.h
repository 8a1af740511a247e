#pragma once
// Sends a friend request to the person of its entry (the script sits on a direct child of the entry).
#include "game/community/EntryAction.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_ekle.h"

namespace ss {

class ekle : public RequestScript<bl_ekle, EntryAction> {
 public:
    void ark_ekle();

 protected:
    int EntryDepth() const override { return 1; }
};

}  // namespace ss
