#pragma once
// Builders for the primitive meshes the scenes use. All are centred on the origin with y up and
// carry outward normals and uvs. Round shapes are tessellated for small on-screen sizes (limbs
// of a figure); pass more slices for close-ups. Sizes are in model units; the scale of a draw item's model
// matrix does the rest, except for the capsule, whose caps must stay round and so is built at
// its real radius and height. Pure functions, any thread.
#include "platform/math/vec2.h"
#include "platform/render/gl/mesh_data.h"

namespace ss {

class MeshBuilder {
 public:
    // Axis-aligned box with flat faces.
    static MeshData Box(Vec3 size = Vec3::One());
    // UV sphere.
    static MeshData Sphere(float radius = 0.5f, int slices = 20, int stacks = 12);
    // Along y; height is the total, caps included. A height below 2 * radius gives a sphere.
    static MeshData Capsule(float radius, float height, int slices = 16, int capStacks = 5);
    // Along y, with flat caps.
    static MeshData Cylinder(float radius = 0.5f, float height = 1.0f, int slices = 20);
    // In the xz plane, facing +y.
    static MeshData Plane(Vec2 size = {1.0f, 1.0f});
    // A columns x rows grid in the xz plane facing +y: (columns + 1) * (rows + 1) vertices, row by
    // row; vertex (c, r) is at index r * (columns + 1) + c, with x growing along c and z along r.
    static MeshData Grid(int columns, int rows, Vec2 size);
};

}  // namespace ss
