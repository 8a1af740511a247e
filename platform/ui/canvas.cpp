/*
 * Registers the canvas settings and finds the outermost Canvas in an object's parent chain.
 */
#include "platform/ui/canvas.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(Canvas, Component) {
    c.Field("referenceResolution", &Canvas::referenceResolution);
    c.Field("sortOrder", &Canvas::sortOrder);
}

bool Canvas::IsRoot() const {
    Object* parent = GetObject().Parent();
    return !parent || !parent->GetComponentInParent<Canvas>();
}

Canvas* Canvas::RootOf(const Object& object) {
    Canvas* root = nullptr;
    // Climbs to the top instead of stopping at the first find, so a nested Canvas yields to the
    // one above.
    for (const Object* o = &object; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace ss
