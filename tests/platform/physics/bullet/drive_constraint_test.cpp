#include "platform/physics/bullet/drive_constraint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ss::bullet {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Case {
    const char* name;
    bool staticA;          // body A does not move (mass 0)
    bool anchorErp;        // the anchor rows have an error reduction of their own
    bool angularFree;      // no angular rows come first
    float twist;           // radians B is turned against A about x, beyond a locked axis's slack
    btVector3 separation;  // how far the anchors have drifted apart
};

// A joint with three locked linear axes between two bodies, bent and pulled apart, and the rows
// it writes for the solver: ours against Bullet's general path, field for field.
TEST(DriveConstraint, WritesLockedLinearRowsExactlyAsBullet) {
    const Case cases[] = {
        {"two moving bodies", false, true, false, 0.3f, btVector3(0.01f, -0.02f, 0.005f)},
        {"no error reduction of its own", false, false, false, 0.3f, btVector3(0.01f, 0.0f, -0.03f)},
        {"against a static body, angles held", true, true, false, 0.2f, btVector3(0.02f, 0.01f, 0)},
        {"against a static body, angles free", true, true, true, 0.2f, btVector3(-0.01f, 0.03f, 0.02f)},
        {"angular axes free", false, true, true, 1.1f, btVector3(0, 0.04f, 0)},
    };
    btSphereShape shape(0.2f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        btVector3 inertia;
        shape.calculateLocalInertia(2, inertia);
        btRigidBody a(k.staticA ? 0 : 3, nullptr, &shape, k.staticA ? btVector3(0, 0, 0) : inertia * 1.5f);
        btRigidBody b(2, nullptr, &shape, inertia);
        a.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 1).normalized(), 0.4f), btVector3(0.3f, 1, 0)));
        b.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0.7f, 0.4f).normalized(), k.twist) *
                                            a.getWorldTransform().getRotation(),
                                        btVector3(0.3f, 1.5f, 0) + k.separation));
        a.setLinearVelocity(btVector3(0.5f, -1, 0.2f));
        b.setAngularVelocity(btVector3(2, -1, 0.5f));
        const btTransform frameInA(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0));
        const btTransform frameInB(btQuaternion::getIdentity(), btVector3(0, -0.25f, 0));
        DriveConstraint joint(a, b, frameInA, frameInB);
        for (int i = 0; i < 3; ++i) {
            joint.setLimit(i, 0, 0);
            if (k.anchorErp) joint.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);
            joint.setLimit(3 + i, k.angularFree ? 1 : 0, k.angularFree ? -1 : 0);
        }
        joint.setParam(BT_CONSTRAINT_STOP_CFM, 0.01f, 4);

        btTypedConstraint::btConstraintInfo1 info1;
        joint.getInfo1(&info1);
        ASSERT_GE(info1.m_numConstraintRows, 3);
        auto rowsFor = [&](bool ours) {
            std::vector<btSolverConstraint> rows(static_cast<size_t>(info1.m_numConstraintRows));
            std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof rows[0]);
            for (auto& r : rows) {
                r.m_lowerLimit = -SIMD_INFINITY;
                r.m_upperLimit = SIMD_INFINITY;
            }
            btTypedConstraint::btConstraintInfo2 info2;
            info2.fps = 60;
            info2.erp = 0.2f;
            info2.m_J1linearAxis = rows[0].m_contactNormal1;
            info2.m_J1angularAxis = rows[0].m_relpos1CrossNormal;
            info2.m_J2linearAxis = rows[0].m_contactNormal2;
            info2.m_J2angularAxis = rows[0].m_relpos2CrossNormal;
            info2.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
            info2.m_constraintError = &rows[0].m_rhs;
            rows[0].m_cfm = 0.001f;
            info2.m_damping = 1;
            info2.cfm = &rows[0].m_cfm;
            info2.m_lowerLimit = &rows[0].m_lowerLimit;
            info2.m_upperLimit = &rows[0].m_upperLimit;
            info2.m_numIterations = 10;
            if (ours)
                joint.getInfo2(&info2);
            else
                joint.BulletRows(&info2);
            return rows;
        };
        const std::vector<btSolverConstraint> ours = rowsFor(true);
        const std::vector<btSolverConstraint> theirs = rowsFor(false);
        ASSERT_EQ(std::memcmp(ours.data(), theirs.data(), ours.size() * sizeof ours[0]), 0);
        // The anchors really were pulled apart, so the rows carry an error to correct.
        bool error = false;
        for (const auto& r : ours) error = error || !SameBits(r.m_rhs, 0);
        EXPECT_TRUE(error);
    }
}

}  // namespace
}  // namespace ss::bullet
