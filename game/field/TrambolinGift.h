#pragma once
// Shows the trampoline model of the grade the player owns ("giftTrambolin", 0 to 2) and, below
// the top grade, the preview of the next one.
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Object;

class TrambolinGift : public Behaviour {
 public:
    static TrambolinGift* _instance;  // set at creation, cleared on destroy

    std::vector<Object*> trambolins;      // previews, by grade
    std::vector<Object*> trambolinsReal;  // playable models, by grade

    // Hides every model, then shows the playable one of the stored grade and the next preview.
    void CheckTrambolin();

    void CheckData(DataCheck& check) const override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
