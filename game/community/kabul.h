#pragma once
// Accepts the friend request of the person of its entry (the script sits on a child of a child of the entry).
#include "game/community/EntryAction.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_kabul.h"

namespace ss {

class kabul : public RequestScript<bl_kabul, EntryAction> {
 public:
    void ark_kabul();

 protected:
    int EntryDepth() const override { return 2; }
};

}  // namespace ss
