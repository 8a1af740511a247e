#pragma once
// Turns a frame's draw items into batches the GPU can draw with one instanced call each.
// Opaque items are grouped by (shading, mesh) in a fixed order and drawn near to far from the
// camera within a batch (items at the same distance keep the order they were given in); blended
// items are drawn after them, far to near, merging neighbours that share a mesh. Pure CPU work, so it is
// tested and timed without a GL context. Reuse one DrawList per renderer: Build keeps the vectors' capacity.
#include <span>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/render/gl/draw_item.h"

namespace ss {

class DrawList {
 public:
    // Per-instance data exactly as the mesh shader reads it.
    struct Instance {
        float model[16];  // column-major model matrix
        float normal[9];  // column-major normal matrix (inverse transpose of the model's 3x3)
        float color[4];
        float emissive[3];
    };
    struct Batch {
        const GpuMesh* mesh = nullptr;
        bool lit = true;
        bool doubleSided = false;
        bool blended = false;
        int firstInstance = 0;
        int instanceCount = 0;
    };

    void Build(std::span<const DrawItem> items, Vec3 cameraPosition);

    const std::vector<Batch>& Batches() const { return batches_; }
    const std::vector<Instance>& Instances() const { return instances_; }
    // Items without a mesh, skipped by the last Build.
    int Skipped() const { return skipped_; }

 private:
    struct Key {
        unsigned long long order;  // opaque: shading then mesh; blended: after all opaque, far first
        float distance;
        int item;
    };

    std::vector<Key> keys_;
    std::vector<Batch> batches_;
    std::vector<Instance> instances_;
    int skipped_ = 0;
};

}  // namespace ss
