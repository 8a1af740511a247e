#pragma once
// Rejects the friend request of the person of its entry (the script sits on a child of a child of the entry).
#include "game/community/EntryAction.h"
#include "game/community/RequestScript.h"
#include "game/community/bl_red.h"

namespace ss {

class red : public RequestScript<bl_red, EntryAction> {
 public:
    void ark_red();

 protected:
    int EntryDepth() const override { return 2; }
};

}  // namespace ss
