#pragma once
// What a character is like, for the menu: a word for its style and two ratings from 1 to 5, how
// high it bounces and how fast it turns a flip, as the figures measure on the bed. Sits on each
// roster character; TraitsCard shows the one in view. Data only.
#include <string>

#include "platform/core/component.h"

namespace ss {

class CharacterTraits : public Component {
 public:
    std::string title;  // "ALL-ROUNDER", "HIGH FLYER", ...
    int bounce = 3;     // 1..5
    int spin = 3;       // 1..5

    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
