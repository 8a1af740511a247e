/*
 * Puts a triangle mesh into GL buffers and keeps its identity, revision and bounds in step with
 * what those buffers hold. Upload first releases the old contents, then fills the buffers and
 * records the vertex layout. For a dynamic mesh it also keeps a CPU copy, which SetPositions edits
 * and sends again. A GL name of zero means nothing is held, and Release returns the mesh to that
 * state before new contents arrive or the object dies.
 */
#include "platform/render/gl/gpu_mesh.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "platform/render/gl/gl.h"

namespace ss {

namespace {
// Both counters start at 1, so 0, the header's default for the two fields, is not handed out until
// a counter wraps.
std::atomic<unsigned> g_nextSerial{1};
std::atomic<unsigned> g_nextRevision{1};
}  // namespace

GpuMesh::GpuMesh() : serial_(g_nextSerial++), revision_(g_nextRevision++) {}

GpuMesh::~GpuMesh() { Release(); }

// The members already hold the header's defaults here, so the Release inside the assignment finds
// zero names and deletes nothing.
GpuMesh::GpuMesh(GpuMesh&& other) noexcept { *this = std::move(other); }

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    // Without this check, a self-move would delete the very buffers it is meant to keep.
    if (this == &other) return *this;
    Release();
    // Zeroing the source's names passes ownership on: its destructor then has nothing to delete.
    vao_ = std::exchange(other.vao_, 0u);
    vbo_ = std::exchange(other.vbo_, 0u);
    ibo_ = std::exchange(other.ibo_, 0u);
    indexCount_ = std::exchange(other.indexCount_, 0);
    vertexCount_ = std::exchange(other.vertexCount_, 0);
    serial_ = other.serial_;
    revision_ = other.revision_;
    boundsMin_ = other.boundsMin_;
    boundsMax_ = other.boundsMax_;
    // The old revision now belongs to the moved contents, so the emptied source needs a number of
    // its own.
    other.revision_ = g_nextRevision++;
    usage_ = other.usage_;
    flatFaces_ = other.flatFaces_;
    cpu_ = std::move(other.cpu_);
    return *this;
}

void GpuMesh::Release() {
    // This is where Upload gets its new revision, so even an upload rejected as empty counts as a
    // change.
    revision_ = g_nextRevision++;
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = vertexCount_ = 0;
    flatFaces_ = false;
    boundsMin_ = boundsMax_ = Vec3{};
}

void GpuMesh::FitBounds(std::span<const MeshData::Vertex> vertices) {
    // Starting from the first vertex keeps the origin out of the box: x values of 2 and 5 give
    // 2..5, not 0..5.
    boundsMin_ = boundsMax_ = vertices.empty() ? Vec3{} : vertices[0].position;
    for (const MeshData::Vertex& v : vertices) {
        boundsMin_ = {std::min(boundsMin_.x, v.position.x), std::min(boundsMin_.y, v.position.y),
                      std::min(boundsMin_.z, v.position.z)};
        boundsMax_ = {std::max(boundsMax_.x, v.position.x), std::max(boundsMax_.y, v.position.y),
                      std::max(boundsMax_.z, v.position.z)};
    }
}

bool GpuMesh::Upload(const MeshData& data, Usage usage) {
    Release();
    cpu_ = {};
    if (data.vertices.empty() || data.indices.empty()) {
        Log::Warn("GpuMesh: empty mesh uploaded; it will draw nothing");
        return false;
    }
    usage_ = usage;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array must be bound first, because it records the attribute setup and index
    // buffer binding that follow. Each glVertexAttribPointer call also captures the buffer bound
    // to GL_ARRAY_BUFFER at that moment, so vbo_ has to be bound before them.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex));
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, data.vertices.data(),
                 usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshData::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Unbind only after the index buffer is bound and filled; from here on, other index buffer
    // bindings cannot alter this mesh.
    glBindVertexArray(0);
    indexCount_ = static_cast<int>(data.indices.size());
    vertexCount_ = static_cast<int>(data.vertices.size());
    flatFaces_ = usage == Usage::Static && data.FlatFaces();
    FitBounds(data.vertices);
    if (usage == Usage::Dynamic) cpu_ = data;
    return LogGlErrors("GpuMesh::Upload");
}

bool GpuMesh::SetPositions(std::span<const Vec3> positions) {
    // Both tests are needed: an empty Upload returns before it sets usage_, so a mesh that was
    // dynamic before still says so while vbo_ is 0.
    if (usage_ != Usage::Dynamic || vbo_ == 0) {
        Log::Warn("GpuMesh::SetPositions on a static or empty mesh; ignored");
        return false;
    }
    if (!cpu_.SetPositions(positions)) {
        Log::Warn("GpuMesh::SetPositions: ", positions.size(), " positions for ", vertexCount_,
                  " vertices; ignored");
        return false;
    }
    // Normals were rebuilt along with the positions, so whole vertices are sent, not positions
    // alone.
    UploadVertices();
    FitBounds(cpu_.vertices);
    revision_ = g_nextRevision++;
    return true;
}

void GpuMesh::UploadVertices() {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Same size every time, so the driver can reuse the storage.
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(cpu_.vertices.size() * sizeof(MeshData::Vertex)),
                    cpu_.vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace ss
