/*
 * Feeds hand-made items to DrawList::Build and checks the instances and batches that come out. A
 * batch refers to a run of the shared instance array through firstInstance and instanceCount, so
 * the tests read positions back through that run to learn the drawing order. The ordering tests
 * view from the origin with items along +z, which makes an item's z its distance.
 */
#include "platform/render/gl/draw_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/gl/gpu_mesh.h"

namespace ss {
namespace {

// Batching only looks at which mesh an item uses, so meshes with no GPU buffers will do.
class RenderDrawList : public ::testing::Test {
 protected:
    DrawItem Item(const GpuMesh& mesh, Vec3 position, Color color = Color::White(), bool lit = true) {
        DrawItem item;
        item.mesh = &mesh;
        item.model = Mat4::Translation(position);
        item.material.color = color;
        item.material.lit = lit;
        return item;
    }
    // The matrix is stored column by column, so the translation sits in elements 12 to 14.
    static Vec3 Position(const DrawList::Instance& inst) {
        return {inst.model[12], inst.model[13], inst.model[14]};
    }

    GpuMesh box, sphere;
    DrawList list;
};

TEST_F(RenderDrawList, GroupsItemsByMeshAndShadingNearToFar) {
    const std::vector<DrawItem> items = {
        Item(box, {0, 0, 3}),
        Item(sphere, {0, 0, 2}),
        Item(box, {0, 0, 1}),
        Item(sphere, {0, 0, 4}),
        Item(box, {0, 0, 5}, Color::White(), /*lit=*/false),
        Item(box, {0, 0, 6}),
    };
    list.Build(items, Vec3::Zero());
    ASSERT_EQ(list.Instances().size(), items.size());
    struct Expected {
        const GpuMesh* mesh;
        bool lit;
        std::vector<float> z;  // the items in the batch, by position
    };
    // The box at z = 5 shares its mesh with three others but is unlit, so it needs a batch of its
    // own. Within a batch the order is by distance, not by input: the boxes were given as 3, 1, 6
    // and come out as 1, 3, 6.
    const std::vector<Expected> expected = {
        {&box, true, {1, 3, 6}}, {&sphere, true, {2, 4}}, {&box, false, {5}}};
    ASSERT_EQ(list.Batches().size(), expected.size());
    for (size_t b = 0; b < expected.size(); ++b) {
        const DrawList::Batch& batch = list.Batches()[b];
        EXPECT_EQ(batch.mesh, expected[b].mesh) << b;
        EXPECT_EQ(batch.lit, expected[b].lit) << b;
        EXPECT_FALSE(batch.blended);
        // Must stop the test on a mismatch, because the loop below indexes the expected z values
        // by instance.
        ASSERT_EQ(batch.instanceCount, static_cast<int>(expected[b].z.size())) << b;
        for (int i = 0; i < batch.instanceCount; ++i)
            EXPECT_FLOAT_EQ(Position(list.Instances()[static_cast<size_t>(batch.firstInstance + i)]).z,
                            expected[b].z[static_cast<size_t>(i)]);
    }
}

TEST_F(RenderDrawList, DrawsBlendedItemsLastFromFarToNear) {
    // Alpha below 1 is what makes these items blended.
    const Color glass{1, 1, 1, 0.5f};
    const std::vector<DrawItem> items = {
        Item(box, {0, 0, 3}, glass),    Item(box, {0, 0, 10}),   Item(box, {0, 0, 9}, glass),
        Item(sphere, {0, 0, 6}, glass), Item(sphere, {0, 0, 1}),
    };
    list.Build(items, Vec3::Zero());
    const auto& batches = list.Batches();
    // The glass sphere at 6 lies between the glass boxes at 9 and 3. Merging the two boxes would
    // break the far-to-near order, so each blended item stays a batch of one. The opaque box at 10
    // is still drawn before all of them.
    ASSERT_EQ(batches.size(), 5u);  // two opaque, then box(9), sphere(6), box(3)
    EXPECT_FALSE(batches[0].blended);
    EXPECT_FALSE(batches[1].blended);
    const float blendedOrder[] = {9, 6, 3};
    for (int k = 0; k < 3; ++k) {
        const DrawList::Batch& b = batches[static_cast<size_t>(2 + k)];
        EXPECT_TRUE(b.blended);
        EXPECT_EQ(b.instanceCount, 1);
        EXPECT_FLOAT_EQ(Position(list.Instances()[static_cast<size_t>(b.firstInstance)]).z, blendedOrder[k]);
    }
    // Neighbours with the same mesh merge even among the blended ones.
    list.Build(std::vector<DrawItem>{Item(box, {0, 0, 5}, glass), Item(box, {0, 0, 4}, glass)}, Vec3::Zero());
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].instanceCount, 2);
}

TEST_F(RenderDrawList, SkipsItemsWithoutAMesh) {
    std::vector<DrawItem> items = {Item(box, {0, 0, 1}), DrawItem{}, Item(box, {0, 0, 2})};
    list.Build(items, Vec3::Zero());
    EXPECT_EQ(list.Skipped(), 1);
    ASSERT_EQ(list.Batches().size(), 1u);
    // The item without a mesh sat between the two boxes, yet they still share one batch.
    EXPECT_EQ(list.Batches()[0].instanceCount, 2);
}

TEST_F(RenderDrawList, NormalMatrixKeepsNormalsPerpendicularUnderScaleAndMirroring) {
    struct Case {
        const char* name;
        Mat4 model;
    };
    // Uneven scale is where using the model matrix on normals fails. Stretching x by 2 turns the
    // tangent (1, 1, 0) into (2, 1, 0) and the normal (1, -1, 0) into (2, -1, 0), whose dot
    // product is 3; dividing x by 2 instead gives (0.5, -1, 0) and a dot product of 0. Mirroring
    // adds the risk of a normal that is perpendicular but points inwards.
    const Case cases[] = {
        {"stretched", Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {3, 1, 0.5f})},
        {"mirrored", Mat4::TRS({0, 0, 0}, Quat::Euler(0, 45, 0), {-1, 2, 1})},
    };
    // A surface through the origin with tangents t1, t2 and outward normal n = t1 x t2.
    const Vec3 t1 = Vec3{1, 1, 0}.Normalized(), t2 = Vec3{0, 0.3f, 1}.Normalized();
    const Vec3 n = Cross(t1, t2).Normalized();
    for (const Case& c : cases) {
        DrawItem item = Item(box, {});
        item.model = c.model;
        list.Build(std::vector<DrawItem>{item}, Vec3::Zero());
        const float* m = list.Instances()[0].normal;
        // Multiplies n by the 3 x 3 normal matrix, also stored by column. The result is normalized
        // because only its direction matters.
        const Vec3 out = Vec3{m[0] * n.x + m[3] * n.y + m[6] * n.z, m[1] * n.x + m[4] * n.y + m[7] * n.z,
                              m[2] * n.x + m[5] * n.y + m[8] * n.z}
                             .Normalized();
        const Vec3 wt1 = c.model.TransformDirection(t1), wt2 = c.model.TransformDirection(t2);
        EXPECT_NEAR(Dot(out, wt1.Normalized()), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(Dot(out, wt2.Normalized()), 0.0f, 1e-4f) << c.name;
        // Still on the outside: the same side as the transformed point n.
        EXPECT_GT(Dot(out, c.model.TransformDirection(n)), 0.0f) << c.name;
    }
}

}  // namespace
}  // namespace ss
