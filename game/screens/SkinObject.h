#pragma once
// Sits on a direct child of a skin entry: a press selects that skin ("skinselected" = the
// entry's index among the grid's children) and redraws the skin grid.
#include "platform/core/behaviour.h"

namespace ss {

class SkinObject : public Behaviour {
 public:
    void SelectSkin();
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
