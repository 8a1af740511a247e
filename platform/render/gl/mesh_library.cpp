/*
 * Builds each shared primitive on first request and returns the same mesh afterwards. New meshes
 * all pass through Add, which stores them in meshes_; the named pointers and the capsule map only
 * refer to them.
 */
#include "platform/render/gl/mesh_library.h"

#include "platform/render/gl/mesh_builder.h"

namespace ss {

GpuMesh& MeshLibrary::Add(const MeshData& data, GpuMesh::Usage usage) {
    // Each mesh has its own heap allocation, so growth of the vector moves pointers and leaves
    // earlier references valid.
    meshes_.push_back(std::make_unique<GpuMesh>());
    meshes_.back()->Upload(data, usage);
    return *meshes_.back();
}

const GpuMesh& MeshLibrary::Box() {
    if (box_ == nullptr) box_ = &Add(MeshBuilder::Box());
    return *box_;
}

const GpuMesh& MeshLibrary::Sphere() {
    if (sphere_ == nullptr) sphere_ = &Add(MeshBuilder::Sphere());
    return *sphere_;
}

const GpuMesh& MeshLibrary::Cylinder() {
    if (cylinder_ == nullptr) cylinder_ = &Add(MeshBuilder::Cylinder());
    return *cylinder_;
}

const GpuMesh& MeshLibrary::Plane() {
    if (plane_ == nullptr) plane_ = &Add(MeshBuilder::Plane());
    return *plane_;
}

const GpuMesh& MeshLibrary::Capsule(float radius, float height) {
    // A new pair gets a null slot, which marks it as not built yet. Sizes match by exact float
    // value.
    GpuMesh*& slot = capsules_[{radius, height}];
    if (slot == nullptr) slot = &Add(MeshBuilder::Capsule(radius, height));
    return *slot;
}

GpuMesh& MeshLibrary::CreateGrid(int columns, int rows, Vec2 size) {
    return Add(MeshBuilder::Grid(columns, rows, size), GpuMesh::Usage::Dynamic);
}

}  // namespace ss
