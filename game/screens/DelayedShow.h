#pragma once
// Holds one object back for a moment each time its panel opens: `target` is hidden when this
// behaviour is enabled and shown `seconds` of game time later (a "No thanks" that does not
// offer itself before the offer has been seen). Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class DelayedShow : public Behaviour {
 public:
    Object* target = nullptr;
    float seconds = 2;  // game seconds

 protected:
    void OnEnable() override;

 private:
    Routine ShowLater();
    RoutineHandle wait_;
};

}  // namespace ss
