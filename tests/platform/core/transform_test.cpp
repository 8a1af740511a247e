/*
 * Checks how object transforms combine along the parent chain, what reparenting keeps, and how
 * siblings are ordered and found by path. Each test builds its own TestWorld, moves objects
 * through one end of the hierarchy and reads the result at the other. Expected positions are
 * worked out by hand, so the order of the calls inside a test matters: later numbers build on
 * earlier moves.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace ss::test {
namespace {

// Compares by component with a tolerance, since rotations leave rounding errors. A failure is
// reported at these lines, not at the caller's.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldFollowsParentChain) {
    TestWorld t;
    Object& parent = t.world.CreateObject("P");
    Object& child = t.world.CreateObject("C", &parent);
    parent.GetTransform().SetPosition({0, 1, 0});
    parent.GetTransform().SetRotation(Quat::Euler(0, 90, 0));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // A quarter turn about y takes +z to +x; the parent's scale doubles the offset.
    ExpectNear(child.GetTransform().Position(), {2, 1, 0});
    child.GetTransform().SetPosition({0, 0, 0});
    ExpectNear(child.GetTransform().Position(), {0, 0, 0});
    // The inverse undoes the steps in reverse: minus the position gives (2, 0, 0), turning back
    // gives (0, 0, 2), halving gives (0, 0, 1).
    ExpectNear(parent.GetTransform().InverseTransformPoint({2, 1, 0}), {0, 0, 1});
    EXPECT_NEAR(child.GetTransform().EulerAngles().y, 90, 1e-3);
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalValues) {
    TestWorld t;
    Object& a = t.world.CreateObject("A");
    Object& b = t.world.CreateObject("B");
    a.GetTransform().SetPosition({5, 0, 0});
    b.GetTransform().SetPosition({1, 1, 1});
    b.SetParent(&a);
    ExpectNear(b.GetTransform().Position(), {1, 1, 1});
    ExpectNear(b.GetTransform().LocalPosition(), {-4, 1, 1});
    // False keeps the local values, so the old offset (-4, 1, 1) becomes the world position. The
    // detached object joins the end of the roots.
    b.SetParent(nullptr, false);
    ExpectNear(b.GetTransform().Position(), {-4, 1, 1});
    EXPECT_EQ(t.world.Roots().back(), &b);
}

// World values are kept between reads; every way an ancestor can move must reach the leaves.
TEST(Transform, KeptWorldValuesFollowEveryChangeAbove) {
    TestWorld t;
    Object& root = t.world.CreateObject("Root");
    Object& mid = t.world.CreateObject("Mid", &root);
    Object& leaf = t.world.CreateObject("Leaf", &mid);
    Object& other = t.world.CreateObject("Other");
    mid.GetTransform().SetLocalPosition({0, 1, 0});
    leaf.GetTransform().SetLocalPosition({0, 0, 1});
    other.GetTransform().SetPosition({10, 0, 0});
    ExpectNear(leaf.GetTransform().Position(), {0, 1, 1});  // read once: now kept
    root.GetTransform().SetPosition({1, 0, 0});
    ExpectNear(leaf.GetTransform().Position(), {1, 1, 1});
    root.GetTransform().SetLocalScale({2, 2, 2});
    ExpectNear(leaf.GetTransform().Position(), {1, 2, 2});
    EXPECT_NEAR(leaf.GetTransform().LossyScale().x, 2, 1e-5);
    // The leaf's offset (0, 0, 1) turns to (1, 0, 0) and doubles, so x is 1 + 2 = 3.
    mid.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0));
    ExpectNear(leaf.GetTransform().Position(), {3, 2, 0});
    mid.SetParent(&other, false);  // local values kept, new parent
    ExpectNear(leaf.GetTransform().Position(), {11, 1, 0});
    other.GetTransform().Translate({0, 5, 0}, Space::World);
    ExpectNear(leaf.GetTransform().Position(), {11, 6, 0});
}

TEST(Transform, SiblingOrderAndPaths) {
    TestWorld t;
    Object& root = t.world.CreateObject("Root");
    Object& x = t.world.CreateObject("X", &root);
    Object& y = t.world.CreateObject("Y", &root);
    EXPECT_EQ(y.SiblingIndex(), 1);
    y.SetAsFirstSibling();
    EXPECT_EQ(root.Child(0), &y);
    EXPECT_EQ(x.SiblingIndex(), 1);
    EXPECT_EQ(x.Path(), "Root/X");
    EXPECT_EQ(t.world.Find("Root/X"), &x);
    EXPECT_EQ(t.world.Find("/Root/Y"), &y);
    EXPECT_EQ(t.world.Find("Root/Z"), nullptr);
    // Reparenting an active object under an inactive one deactivates it.
    Object& off = t.world.CreateObject("Off");
    // Switched off before the move, so only SetParent can be what deactivates x.
    off.SetActive(false);
    x.SetParent(&off);
    EXPECT_FALSE(x.ActiveInHierarchy());
}

}  // namespace
}  // namespace ss::test
