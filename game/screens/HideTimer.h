#pragma once
// Hides its object HideTime game seconds after each enable. Every enable starts the wait
// afresh, so an object shown again stays up for the full time.
#include "platform/core/behaviour.h"

namespace ss {

class HideTimer : public Behaviour {
 public:
    float HideTime = 1;  // game seconds

 protected:
    void OnEnable() override;

 private:
    Routine HideLater();
    RoutineHandle hideRoutine_;
};

}  // namespace ss
