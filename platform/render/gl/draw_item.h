#pragma once
// One mesh to draw this frame. The mesh is borrowed: it must outlive the frame's Render call.
#include "platform/math/mat4.h"
#include "platform/render/gl/material.h"

namespace ss {

class GpuMesh;

struct DrawItem {
    const GpuMesh* mesh = nullptr;  // null items are skipped
    Mat4 model;                     // model to world
    Material material;
};

}  // namespace ss
