#pragma once
// A mesh in GPU buffers: one vertex array object with position (location 0), normal (1) and uv
// (2), and 32-bit indices. A dynamic mesh keeps its CPU copy so its positions can be replaced
// every frame (the trampoline net following its points).
//
// Lifetime: create, update and destroy with the GL context current; never outlive the context.
// Main thread only. Move-only.
#include <span>

#include "platform/render/gl/mesh_data.h"

namespace ss {

class GpuMesh {
 public:
    enum class Usage { Static, Dynamic };

    GpuMesh();
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Replaces the contents. An empty mesh is logged and leaves the mesh empty (it draws nothing).
    bool Upload(const MeshData& data, Usage usage = Usage::Static);
    // Dynamic meshes only: new positions for every vertex, in vertex order; normals follow.
    // A static mesh or a wrong count is logged and changes nothing.
    bool SetPositions(std::span<const Vec3> positions);

    bool Empty() const { return indexCount_ == 0; }
    int IndexCount() const { return indexCount_; }
    int VertexCount() const { return vertexCount_; }
    Usage GetUsage() const { return usage_; }
    // Static meshes whose faces are flat (see MeshData::FlatFaces); a dynamic mesh's normals
    // are smoothed whenever it moves.
    bool FlatFaces() const { return flatFaces_; }
    // Unique per mesh for the process; draw lists sort by it so batching is deterministic.
    unsigned Serial() const { return serial_; }
    // Changes with every change of the contents (upload, new positions), unique for the process:
    // a picture drawn from a mesh at one revision is the picture of that mesh until it changes.
    unsigned Revision() const { return revision_; }
    // The box around every vertex position, in the mesh's own space (zero for an empty mesh).
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }
    // The vertex array object, for the renderer's draw calls.
    unsigned VertexArray() const { return vao_; }
    // The CPU copy of a dynamic mesh (empty for static ones).
    const MeshData& Data() const { return cpu_; }

 private:
    void Release();
    void UploadVertices();
    void FitBounds(std::span<const MeshData::Vertex> vertices);

    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    int indexCount_ = 0, vertexCount_ = 0;
    unsigned serial_ = 0;
    unsigned revision_ = 0;
    Vec3 boundsMin_, boundsMax_;
    Usage usage_ = Usage::Static;
    bool flatFaces_ = false;
    MeshData cpu_;
};

}  // namespace ss
