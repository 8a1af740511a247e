#include "platform/render/gl/mesh_data.h"

namespace ss {

bool MeshData::SetPositions(std::span<const Vec3> positions) {
    if (positions.size() != vertices.size()) return false;
    for (size_t i = 0; i < positions.size(); ++i) vertices[i].position = positions[i];
    RecomputeNormals();
    return true;
}

void MeshData::RecomputeNormals() {
    for (Vertex& v : vertices) v.normal = Vec3::Zero();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        // The cross product's length is twice the area, which is the weight we want.
        const Vec3 face = Cross(b.position - a.position, c.position - a.position);
        a.normal += face;
        b.normal += face;
        c.normal += face;
    }
    // A vertex no face touches keeps a usable normal rather than zero.
    for (Vertex& v : vertices) v.normal = v.normal.SqrLength() > 0.0f ? v.normal.Normalized() : Vec3::Up();
}

bool MeshData::FlatFaces() const {
    if (indices.empty()) return false;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 n = vertices[indices[i]].normal;
        if (vertices[indices[i + 1]].normal != n || vertices[indices[i + 2]].normal != n) return false;
    }
    return true;
}

}  // namespace ss
