#pragma once
// A scene object whose components and children are not built yet: they are copied from its
// cached original when something first asks for them (activation, a search, a look at its
// children or components). Until then it is an inactive object like any other.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/weak_ref.h"

namespace ss {

class Component;
class Object;
struct DeferredPlan;

struct DeferredCopy {
    const Object* source = nullptr;  // the cached original (a world asset, as long-lived as the world)
    const DeferredPlan* plan = nullptr;
    uint64_t serial = 0;  // the scene load's place in creation order
    // Where the subtree's outward references lead in this load; null once that copy is gone.
    std::vector<std::pair<const Object*, WeakRef<Object>>> objects;
    std::vector<std::pair<const Component*, WeakRef<Component>>> components;
};

}  // namespace ss
