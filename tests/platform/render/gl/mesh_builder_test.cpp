#include "platform/render/gl/mesh_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace ss {
namespace {

// Volume enclosed by a closed mesh, positive when its triangles face outwards.
float SignedVolume(const MeshData& m) {
    float v = 0.0f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        v += Dot(a, Cross(b, c)) / 6.0f;
    }
    return v;
}

// True when every edge of every triangle meets the same edge of exactly one other triangle
// running the other way: no holes, no flipped patches. Vertices duplicated along uv seams and
// cap rims are matched by position.
bool Watertight(const MeshData& m) {
    using Key = std::array<long, 3>;
    auto key = [&](uint32_t i) {
        const Vec3 p = m.vertices[i].position;
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            ++edges[{key(m.indices[i + static_cast<size_t>(k)]),
                     key(m.indices[i + static_cast<size_t>((k + 1) % 3)])}];
        }
    }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

struct PrimitiveCase {
    const char* name;
    std::function<MeshData()> build;
    Vec3 boundsMin, boundsMax;
    float volume;  // 0 for open surfaces
    friend void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }
};

class RenderMeshBuilder : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(RenderMeshBuilder, BuildsAClosedOutwardFacingShapeOfTheAskedSize) {
    const PrimitiveCase& c = GetParam();
    const MeshData mesh = c.build();
    ASSERT_GT(mesh.TriangleCount(), 0);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshData::Vertex& v : mesh.vertices) {
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f) << c.name;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.position[k]);
            hi[k] = std::max(hi[k], v.position[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.boundsMin[k], 1e-4f) << c.name << " axis " << k;
        EXPECT_NEAR(hi[k], c.boundsMax[k], 1e-4f) << c.name << " axis " << k;
    }
    // Every triangle turns the same way as the normals of its corners (culling and lighting
    // both depend on it).
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& d = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = Cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(Dot(face, a.normal + b.normal + d.normal), 0.0f) << c.name << " triangle " << i / 3;
    }
    // Solids are closed and hold about the volume of the true shape (a little less: the
    // facets cut inside the curve).
    if (c.volume > 0.0f) {
        EXPECT_TRUE(Watertight(mesh)) << c.name;
        EXPECT_NEAR(SignedVolume(mesh), c.volume * 0.97f, c.volume * 0.04f) << c.name;
    }
}

constexpr float kSphereVolume = 4.0f / 3.0f * kPi * 0.125f;  // radius 0.5

INSTANTIATE_TEST_SUITE_P(
    Render, RenderMeshBuilder,
    ::testing::Values(PrimitiveCase{"box",
                                    [] {
                                        return MeshBuilder::Box({1, 2, 3});
                                    },
                                    {-0.5f, -1, -1.5f},
                                    {0.5f, 1, 1.5f},
                                    6.0f},
                      PrimitiveCase{"sphere",
                                    [] { return MeshBuilder::Sphere(0.5f); },
                                    {-0.5f, -0.5f, -0.5f},
                                    {0.5f, 0.5f, 0.5f},
                                    kSphereVolume},
                      // Radius 0.5, total height 2: a 1 tall cylinder between two half spheres.
                      PrimitiveCase{"capsule",
                                    [] { return MeshBuilder::Capsule(0.5f, 2.0f); },
                                    {-0.5f, -1, -0.5f},
                                    {0.5f, 1, 0.5f},
                                    kSphereVolume + kPi * 0.25f},
                      PrimitiveCase{"short capsule is a sphere",
                                    [] { return MeshBuilder::Capsule(0.5f, 0.4f); },
                                    {-0.5f, -0.5f, -0.5f},
                                    {0.5f, 0.5f, 0.5f},
                                    kSphereVolume},
                      PrimitiveCase{"cylinder",
                                    [] { return MeshBuilder::Cylinder(0.5f, 2.0f); },
                                    {-0.5f, -1, -0.5f},
                                    {0.5f, 1, 0.5f},
                                    kPi * 0.5f},
                      PrimitiveCase{"plane",
                                    [] {
                                        return MeshBuilder::Plane({2, 4});
                                    },
                                    {-1, 0, -2},
                                    {1, 0, 2},
                                    0.0f},
                      PrimitiveCase{"grid",
                                    [] {
                                        return MeshBuilder::Grid(4, 3, {4, 3});
                                    },
                                    {-2, 0, -1.5f},
                                    {2, 0, 1.5f},
                                    0.0f}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Flat faces may be lit once per face; a smooth mesh lit that way would show its facets.
TEST(RenderMeshFlatFaces, OnlyWhereEveryCornerOfATriangleSharesItsNormal) {
    EXPECT_TRUE(MeshBuilder::Box({2, 1, 3}).FlatFaces());
    EXPECT_TRUE(MeshBuilder::Plane().FlatFaces());
    EXPECT_FALSE(MeshBuilder::Sphere().FlatFaces());
    EXPECT_FALSE(MeshBuilder::Cylinder().FlatFaces());  // flat caps, smooth sides
    EXPECT_FALSE(MeshBuilder::Capsule(0.2f, 1.0f).FlatFaces());
    EXPECT_FALSE(MeshData{}.FlatFaces());
    MeshData bent = MeshBuilder::Box();
    bent.vertices[bent.indices[2]].normal = Vec3{0.6f, 0.8f, 0.0f};
    EXPECT_FALSE(bent.FlatFaces());
}

TEST(RenderMeshGrid, VerticesRunRowByRowAndNormalsFollowMovedPositions) {
    MeshData grid = MeshBuilder::Grid(4, 4, {4, 4});
    ASSERT_EQ(grid.vertices.size(), 25u);
    // Vertex (c, r) sits at index r * 5 + c, x along c and z along r.
    EXPECT_FLOAT_EQ(grid.vertices[0].position.x, -2.0f);
    EXPECT_FLOAT_EQ(grid.vertices[0].position.z, -2.0f);
    EXPECT_FLOAT_EQ(grid.vertices[1].position.x, -1.0f);
    EXPECT_FLOAT_EQ(grid.vertices[5].position.z, -1.0f);
    for (const auto& v : grid.vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-6f);

    // Press the centre down, as a figure landing on the net does.
    std::vector<Vec3> points;
    for (const auto& v : grid.vertices) points.push_back(v.position);
    points[12].y = -1.0f;
    ASSERT_TRUE(grid.SetPositions(points));
    EXPECT_FLOAT_EQ(grid.vertices[12].position.y, -1.0f);
    // Around the dip the surface tilts towards the centre: the normal of the vertex left of it
    // leans to +x, the one in front of it (smaller z) to +z, and still upwards.
    EXPECT_GT(grid.vertices[11].normal.x, 0.1f);
    EXPECT_GT(grid.vertices[7].normal.z, 0.1f);
    EXPECT_GT(grid.vertices[11].normal.y, 0.0f);
    EXPECT_NEAR(grid.vertices[12].normal.y, 1.0f, 1e-4f);  // the bottom of a symmetric dip is flat
    EXPECT_NEAR(grid.vertices[0].normal.y, 1.0f, 1e-6f);   // far corners are untouched

    // A wrong count is refused and changes nothing.
    points.pop_back();
    EXPECT_FALSE(grid.SetPositions(points));
    EXPECT_FLOAT_EQ(grid.vertices[12].position.y, -1.0f);
}

}  // namespace
}  // namespace ss
