#include "platform/render/gl/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace ss {

namespace {

uint32_t AddVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.vertices.push_back({position, normal, uv});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// Adds a triangle facing the way its vertex normals point, whatever order it was given in, so
// the builders below need not get every loop's winding right by hand. Degenerate triangles (the
// poles of a sphere) are dropped.
void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position, pc = mesh.vertices[c].position;
    const Vec3 face = Cross(pb - pa, pc - pa);
    if (face.SqrLength() < 1e-14f) return;
    const Vec3 normals = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    if (Dot(face, normals) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void AddQuad(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // a-b-c-d around the quad.
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

// Rings of vertices around y joined into a band. ringY and ringRadius per ring; normals from
// ringNormalY / ringNormalRadial per ring (the normal's vertical and outward parts).
struct Ring {
    float y;
    float radius;
    float normalY;
    float normalRadial;
    float v;
};

void AddRevolved(MeshData& mesh, const Ring* rings, int ringCount, int slices) {
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int r = 0; r < ringCount; ++r) {
        for (int s = 0; s <= slices; ++s) {  // the seam is doubled so uvs can wrap
            const float u = static_cast<float>(s) / static_cast<float>(slices);
            const float angle = u * 2.0f * kPi;
            const float cx = std::cos(angle), sz = std::sin(angle);
            const Ring& ring = rings[r];
            AddVertex(mesh, {cx * ring.radius, ring.y, sz * ring.radius},
                      Vec3{cx * ring.normalRadial, ring.normalY, sz * ring.normalRadial}.Normalized(),
                      {u, ring.v});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(slices + 1);
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < slices; ++s) {
            const uint32_t i0 = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            AddQuad(mesh, i0, i0 + 1, i0 + 1 + stride, i0 + stride);
        }
    }
}

void AddDisc(MeshData& mesh, float y, float radius, float normalY, int slices) {
    const Vec3 normal{0.0f, normalY, 0.0f};
    const uint32_t centre = AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= slices; ++s) {
        const float angle = static_cast<float>(s) / static_cast<float>(slices) * 2.0f * kPi;
        const float cx = std::cos(angle), sz = std::sin(angle);
        AddVertex(mesh, {cx * radius, y, sz * radius}, normal, {0.5f + 0.5f * cx, 0.5f + 0.5f * sz});
    }
    for (int s = 0; s < slices; ++s) {
        const uint32_t i = centre + 1 + static_cast<uint32_t>(s);
        AddTriangle(mesh, centre, i, i + 1);
    }
}

}  // namespace

MeshData MeshBuilder::Box(Vec3 size) {
    MeshData mesh;
    const Vec3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        const Vec3 centre = Scale(n, h);
        const Vec3 du = Scale(u, h), dv = Scale(v, h);
        const uint32_t a = AddVertex(mesh, centre - du - dv, n, {0, 0});
        const uint32_t b = AddVertex(mesh, centre + du - dv, n, {1, 0});
        const uint32_t c = AddVertex(mesh, centre + du + dv, n, {1, 1});
        const uint32_t d = AddVertex(mesh, centre - du + dv, n, {0, 1});
        AddQuad(mesh, a, b, c, d);
    }
    return mesh;
}

MeshData MeshBuilder::Sphere(float radius, int slices, int stacks) {
    return Capsule(radius, 0.0f, slices, std::max(stacks / 2, 1));
}

MeshData MeshBuilder::Capsule(float radius, float height, int slices, int capStacks) {
    slices = std::max(slices, 3);
    capStacks = std::max(capStacks, 1);
    const float halfMiddle = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2.0f * (halfMiddle + radius);
    std::vector<Ring> rings;
    // Top cap from the pole down to the equator, then the bottom cap from its equator down. When
    // there is a straight middle the two equators are apart and the band between them is the side.
    for (int half = 0; half < 2; ++half) {
        const float centreY = half == 0 ? halfMiddle : -halfMiddle;
        for (int i = 0; i <= capStacks; ++i) {
            const int k = half == 0 ? i : capStacks - i;  // top: pole..equator, bottom: equator..pole
            const float polar = static_cast<float>(k) / static_cast<float>(capStacks) * 0.5f * kPi;
            const float ny = std::cos(polar) * (half == 0 ? 1.0f : -1.0f);
            const float nr = std::sin(polar);
            const float y = centreY + ny * radius;
            if (half == 1 && i == 0 && halfMiddle == 0.0f) continue;  // a sphere shares its equator
            rings.push_back({y, nr * radius, ny, nr, total > 0.0f ? (y + total * 0.5f) / total : 0.5f});
        }
    }
    MeshData mesh;
    AddRevolved(mesh, rings.data(), static_cast<int>(rings.size()), slices);
    return mesh;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int slices) {
    slices = std::max(slices, 3);
    const float h = height * 0.5f;
    const Ring side[2] = {{h, radius, 0.0f, 1.0f, 1.0f}, {-h, radius, 0.0f, 1.0f, 0.0f}};
    MeshData mesh;
    AddRevolved(mesh, side, 2, slices);
    AddDisc(mesh, h, radius, 1.0f, slices);
    AddDisc(mesh, -h, radius, -1.0f, slices);
    return mesh;
}

MeshData MeshBuilder::Plane(Vec2 size) { return Grid(1, 1, size); }

MeshData MeshBuilder::Grid(int columns, int rows, Vec2 size) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    MeshData mesh;
    mesh.vertices.reserve(static_cast<size_t>((columns + 1) * (rows + 1)));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const float u = static_cast<float>(c) / static_cast<float>(columns);
            const float v = static_cast<float>(r) / static_cast<float>(rows);
            AddVertex(mesh, {(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, Vec3::Up(), {u, v});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const uint32_t i0 = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
            AddQuad(mesh, i0, i0 + 1, i0 + 1 + stride, i0 + stride);
        }
    }
    return mesh;
}

}  // namespace ss
