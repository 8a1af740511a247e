#pragma once
#include "platform/core/registry.h"

namespace ss {

// Two physics layers (0..31) whose colliders do not touch each other.
struct LayerPair {
    int a = 0;
    int b = 0;

    static void Reflect(RecordFields<LayerPair>& r) { r.Field("a", &LayerPair::a).Field("b", &LayerPair::b); }
};

}  // namespace ss
