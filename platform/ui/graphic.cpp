/*
 * Registers the colour and raycast flag as scene fields for an abstract base.
 */
#include "platform/ui/graphic.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER_ABSTRACT(Graphic, Component) {
    c.Field("color", &Graphic::color);
    c.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace ss
