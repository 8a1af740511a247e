#pragma once
// A triangle mesh on the CPU side: what the builders make and what a GpuMesh uploads.
// Triangles are wound so that Cross(b - a, c - a) points out of the surface, along the normals.
// Positions are in model units (metres for the game's primitives). Plain value, any thread.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

struct MeshData {
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        Vec2 uv;
    };

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Replaces every position (the count must match) and rebuilds the normals from the faces.
    // Returns false, changing nothing, when the count differs.
    bool SetPositions(std::span<const Vec3> positions);
    // Smooth normals: each vertex gets the area-weighted sum of the faces around it.
    void RecomputeNormals();
    // True when the three corners of every triangle share one normal (boxes, planes): such a
    // mesh can be lit once per face instead of once per pixel, to the same result.
    bool FlatFaces() const;
};

}  // namespace ss
