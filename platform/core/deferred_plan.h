#pragma once
// What a cached scene knows about one of its inactive subtrees that loads may leave unbuilt
// until it is first needed: nothing outside the subtree points into it (its root object aside),
// so only the things inside it that point out have to be followed to their copies.
#include <cstddef>
#include <vector>

namespace ss {

class Component;
class Object;

struct DeferredPlan {
    size_t objects = 0;  // in the subtree, its root included
    std::vector<const Object*> outwardObjects;
    std::vector<const Component*> outwardComponents;
};

}  // namespace ss
