/*
 * Registers the label's fields, and the names of its alignment values, with the component
 * registry.
 */
#include "platform/ui/text.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(Text, Graphic) {
    // The numbers must follow the declaration order of TextAlignment, which counts from 0:
    // MiddleCenter is the fifth enumerator, hence 4. Inserting an enumerator shifts all later
    // values.
    Registry::AddEnumNames(typeid(TextAlignment), {{"UpperLeft", 0},
                                                   {"UpperCenter", 1},
                                                   {"UpperRight", 2},
                                                   {"MiddleLeft", 3},
                                                   {"MiddleCenter", 4},
                                                   {"MiddleRight", 5},
                                                   {"LowerLeft", 6},
                                                   {"LowerCenter", 7},
                                                   {"LowerRight", 8}});
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize);
    c.Field("alignment", &Text::alignment);
    c.Field("wrap", &Text::wrap);
    c.Field("bold", &Text::bold);
}

}  // namespace ss
