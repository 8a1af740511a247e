#pragma once
// Makes the store writes of one grant (a payout and the level it pays for, a price and the
// upgrade it buys) one transaction for as long as the object lives: a killed process or a failed
// write leaves all of them or none in the file. Reads inside see the writes at once. Batches
// nest; the outermost one commits. Main thread only.
#include "platform/prefs/prefs.h"

namespace ss {

class PrefBatch {
 public:
    PrefBatch() : store_(Prefs::Store()) { store_.BeginBatch(); }
    ~PrefBatch() { store_.CommitBatch(); }
    PrefBatch(const PrefBatch&) = delete;
    PrefBatch& operator=(const PrefBatch&) = delete;

 private:
    PrefStore& store_;
};

}  // namespace ss
