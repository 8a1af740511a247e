#pragma once
// The menu's card of the character in view: its name, its style and its bounce and spin
// ratings as rows of dots (lit up to the rating). Follows the roster's browsing every frame; a
// character without traits shows its name alone. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/color.h"

namespace ss {

class Image;
class Object;
class Text;

class TraitsCard : public Behaviour {
 public:
    Text* nameText = nullptr;
    Text* titleText = nullptr;
    std::vector<Image*> bounceDots;
    std::vector<Image*> spinDots;
    Object* ratings = nullptr;  // the dot rows, hidden for a character without traits
    Color lit{1.0f, 0.925f, 0.153f};
    Color unlit{0.37f, 0.34f, 0.31f};

    void OnFrame() override;
};

}  // namespace ss
