#pragma once
// Something a UI renderer draws: a colour and whether it catches pointer events. Graphics on
// active objects below a root Canvas are drawn parent before children, children in sibling
// order, so later siblings and deeper children are on top (see UiDrawOrder).
#include "platform/core/component.h"
#include "platform/math/color.h"

namespace ss {

class Graphic : public Component {
 public:
    Color color = Color::White();
    // Takes part in the event system's raycast: the topmost target under the pointer gets it.
    bool raycastTarget = true;
};

}  // namespace ss
