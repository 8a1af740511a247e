#pragma once
// Showing and hiding objects through references a scene may leave empty: a null reference is
// skipped, so the game's callers need no check of their own.
#include <vector>

#include "platform/core/object.h"

namespace ss {

inline void Show(Object* o, bool on) {
    if (o) o->SetActive(on);
}
inline void Show(Component* c, bool on) {
    if (c) c->GetObject().SetActive(on);
}
inline void Show(const std::vector<Object*>& objects, bool on) {
    for (Object* o : objects) Show(o, on);
}
// Whether a player could see it: set and active in the hierarchy.
inline bool Showing(const Object* o) { return o && o->ActiveInHierarchy(); }
inline bool Showing(const Component* c) { return c && c->GetObject().ActiveInHierarchy(); }

}  // namespace ss
