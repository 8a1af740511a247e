#pragma once
// Owns the meshes the renderer draws: the shared primitives, made on first use, and meshes added
// by the caller (dynamic grids, custom shapes). References stay valid until the library dies.
//
// Primitive sizes: box 1 x 1 x 1, sphere and cylinder 1 across (the cylinder 1 tall), plane 1 x 1
// in xz facing +y. Scale them with the draw item's model matrix. Capsules keep round caps only at
// their built size, so each radius and height gets its own mesh.
//
// Lifetime: use and destroy with the GL context current; destroy before the window. Main thread.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/vec2.h"
#include "platform/render/gl/gpu_mesh.h"

namespace ss {

class MeshLibrary {
 public:
    const GpuMesh& Box();
    const GpuMesh& Sphere();
    const GpuMesh& Cylinder();
    const GpuMesh& Plane();
    // Radius and total height in model units.
    const GpuMesh& Capsule(float radius, float height);
    // A dynamic grid (see MeshBuilder::Grid for the vertex order); move it with SetPositions.
    GpuMesh& CreateGrid(int columns, int rows, Vec2 size);
    // Takes any mesh; returns it for drawing.
    GpuMesh& Add(const MeshData& data, GpuMesh::Usage usage = GpuMesh::Usage::Static);
    int Count() const { return static_cast<int>(meshes_.size()); }

 private:
    std::vector<std::unique_ptr<GpuMesh>> meshes_;
    GpuMesh* box_ = nullptr;
    GpuMesh* sphere_ = nullptr;
    GpuMesh* cylinder_ = nullptr;
    GpuMesh* plane_ = nullptr;
    std::map<std::pair<float, float>, GpuMesh*> capsules_;
};

}  // namespace ss
