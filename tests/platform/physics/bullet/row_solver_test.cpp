#include "platform/physics/bullet/row_solver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace ss::bullet {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const btVector3& a, const btVector3& b, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameBits(a[i], b[i])) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

// Values of every size and sign, from a fixed stream, so rounding differs from row to row.
class Values {
 public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const float unit = static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);  // [0, 1)
        const float scale[] = {1e-3f, 0.37f, 1.0f, 13.7f, 2.9e3f};
        return (unit * 2 - 1) * scale[(state_ >> 4) % 5];
    }
    btVector3 Vector() {
        btVector3 v(Next(), Next(), Next());
        v[3] = Next();  // the unused fourth float must stay as it was
        return v;
    }

 private:
    uint32_t state_ = 12345;
};

struct Case {
    const char* name;
    bool dynamicA, dynamicB;
    float lowerLimit, upperLimit;  // relative to the unclamped sum: below, inside or above it
    bool frozenAxes;               // a linear and an angular factor of 0 on one side
};

void Fill(btSolverBody& body, Values& v, bool dynamic, bool frozen) {
    std::memset(static_cast<void*>(&body), 0, sizeof body);
    body.internalGetDeltaLinearVelocity() = v.Vector();
    body.internalGetDeltaAngularVelocity() = v.Vector();
    body.m_angularFactor = frozen ? btVector3(1, 0, 1) : btVector3(1, 1, 1);
    body.m_linearFactor = frozen ? btVector3(0, 1, 1) : btVector3(1, 1, 1);
    body.internalSetInvMass(v.Vector());
    // Only whether it is set matters to the row step: a static body gets no impulse.
    body.m_originalBody = dynamic ? reinterpret_cast<btRigidBody*>(&body) : nullptr;
}

TEST(RowSolver, MatchesBulletsScalarRowBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"both dynamic, free", true, true, -inf, inf, false},
        {"both dynamic, at the lower limit", true, true, 1e3f, inf, false},
        {"both dynamic, at the upper limit", true, true, -inf, -1e3f, false},
        {"against a static body", true, false, -inf, inf, false},
        {"static first", false, true, -5, 5, false},
        {"frozen axes", true, true, -2, 2, true},
        {"limits of zero", true, true, 0, 0, false},
    };
    btSequentialImpulseConstraintSolver bullet;
    const btSingleConstraintRowSolver reference = bullet.getScalarConstraintRowSolverGeneric();
    Values v;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int round = 0; round < 200; ++round) {
            auto bodies = std::make_unique<btSolverBody[]>(4);  // ours A, B, Bullet's A, B
            Fill(bodies[0], v, k.dynamicA, k.frozenAxes);
            Fill(bodies[1], v, k.dynamicB, false);
            bodies[2] = bodies[0];
            bodies[3] = bodies[1];
            btSolverConstraint ours;
            std::memset(static_cast<void*>(&ours), 0, sizeof ours);
            ours.m_relpos1CrossNormal = v.Vector();
            ours.m_contactNormal1 = v.Vector();
            ours.m_relpos2CrossNormal = v.Vector();
            ours.m_contactNormal2 = v.Vector();
            ours.m_angularComponentA = v.Vector();
            ours.m_angularComponentB = v.Vector();
            ours.m_appliedImpulse = v.Next();
            ours.m_jacDiagABInv = v.Next();
            ours.m_rhs = v.Next();
            ours.m_cfm = v.Next() * 1e-3f;
            ours.m_lowerLimit = k.lowerLimit;
            ours.m_upperLimit = k.upperLimit;
            btSolverConstraint theirs = ours;

            const float residualOurs = RowSolver::SolveRow(bodies[0], bodies[1], ours);
            const float residualTheirs = reference(bodies[2], bodies[3], theirs);

            EXPECT_TRUE(SameBits(residualOurs, residualTheirs)) << residualOurs << " vs " << residualTheirs;
            EXPECT_TRUE(SameBits(ours.m_appliedImpulse, theirs.m_appliedImpulse));
            for (int side = 0; side < 2; ++side) {
                ExpectSameBits(bodies[side].internalGetDeltaLinearVelocity(),
                               bodies[side + 2].internalGetDeltaLinearVelocity(), "linear");
                ExpectSameBits(bodies[side].internalGetDeltaAngularVelocity(),
                               bodies[side + 2].internalGetDeltaAngularVelocity(), "angular");
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The row step really moves the bodies: a row pushing two bodies apart changes both, against
// a static body only the dynamic one.
TEST(RowSolver, AppliesTheImpulseToDynamicBodiesOnly) {
    for (bool dynamicB : {true, false}) {
        auto bodies = std::make_unique<btSolverBody[]>(2);
        Values v;
        Fill(bodies[0], v, true, false);
        Fill(bodies[1], v, dynamicB, false);
        const btVector3 beforeA = bodies[0].internalGetDeltaLinearVelocity();
        const btVector3 beforeB = bodies[1].internalGetDeltaLinearVelocity();
        btSolverConstraint c;
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.m_contactNormal1 = btVector3(0, 1, 0);
        c.m_contactNormal2 = btVector3(0, -1, 0);
        c.m_jacDiagABInv = 1;
        c.m_rhs = 2;
        c.m_lowerLimit = -10;
        c.m_upperLimit = 10;
        RowSolver::SolveRow(bodies[0], bodies[1], c);
        EXPECT_NE(c.m_appliedImpulse, 0.0f);
        EXPECT_NE(bodies[0].internalGetDeltaLinearVelocity().y(), beforeA.y());
        EXPECT_EQ(bodies[1].internalGetDeltaLinearVelocity().y() != beforeB.y(), dynamicB);
    }
}

}  // namespace
}  // namespace ss::bullet
