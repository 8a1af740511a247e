/*
 * Holds RowSolver to Bullet's sequential impulse solver, comparing floats by their bits and
 * without tolerance. It does so at three depths: a single row step on generated numbers, the joint
 * rows left by the set-up, and the poses of a jointed chain stepped for four seconds. Values and
 * Chain are deterministic, so both solvers start from identical input and the first difference is
 * the solver's own. The narrow tests help to place a failure of the chain test, where one
 * differing bit spreads to later steps.
 */
#include "platform/physics/bullet/row_solver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ss::bullet {
namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal, and also usable for NaN, which == never
// finds equal to itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs to 4 and not 3, so the unused fourth float of the vector is compared as well.
void ExpectSameBits(const btVector3& a, const btVector3& b, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(a[i], b[i])) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

// Values of every size and sign, from a fixed stream, so rounding differs from row to row.
class Values {
 public:
    // One step of a linear congruential generator, whose unsigned arithmetic wraps at 2^32. The
    // top 24 bits fit a float exactly, and lower bits pick the scale. From 12345 the first state
    // is 87628868: unit is 342300 / 2^24, about 0.0204, the scale index is 5476804 % 5 = 4, and
    // the result is about -0.959 * 2900 = -2782.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const float unit = static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);  // [0, 1)
        const float scale[] = {1e-3f, 0.37f, 1.0f, 13.7f, 2.9e3f};
        return (unit * 2 - 1) * scale[(state_ >> 4) % 5];
    }
    btVector3 Vector() {
        // The compiler may evaluate the three arguments in any order, so the component a number
        // lands in can vary between builds. The comparisons don't depend on it, as both sides get
        // copies of the same vector.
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

// Draws the same count of numbers whatever the flags are, so the flags don't shift the stream for
// what is filled next.
void Fill(btSolverBody& body, Values& v, bool dynamic, bool frozen) {
    // Clears the fields not set below, so that they hold known values when the body is copied and
    // solved.
    std::memset(static_cast<void*>(&body), 0, sizeof body);
    body.internalGetDeltaLinearVelocity() = v.Vector();
    body.internalGetDeltaAngularVelocity() = v.Vector();
    // The frozen body cannot turn about y or move along x, which shows whether the row step
    // applies both factors.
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
    // Asked for explicitly because Bullet can also pick a SIMD row step to suit the processor,
    // whose rounding may differ from the scalar one.
    const btSingleConstraintRowSolver reference = bullet.getScalarConstraintRowSolverGeneric();
    // One stream runs through all the cases, so inserting a case changes the numbers of those
    // after it.
    Values v;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int round = 0; round < 200; ++round) {
            auto bodies = std::make_unique<btSolverBody[]>(4);  // ours A, B, Bullet's A, B
            Fill(bodies[0], v, k.dynamicA, k.frozenAxes);
            Fill(bodies[1], v, k.dynamicB, false);
            // Copied before either solver runs, since a row step changes the bodies' delta
            // velocities.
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
            // Starts from an impulse that is not zero, because the limits clamp the accumulated
            // sum and not the change made by this step.
            ours.m_appliedImpulse = v.Next();
            // May come out negative, which no real row has. The test compares arithmetic and needs
            // no physical sense.
            ours.m_jacDiagABInv = v.Next();
            ours.m_rhs = v.Next();
            ours.m_cfm = v.Next() * 1e-3f;
            ours.m_lowerLimit = k.lowerLimit;
            ours.m_upperLimit = k.upperLimit;
            // Has to come after the last field is set and before SolveRow, which updates the
            // applied impulse in the row it is given.
            btSolverConstraint theirs = ours;

            const float residualOurs = RowSolver::SolveRow(bodies[0], bodies[1], ours);
            const float residualTheirs = reference(bodies[2], bodies[3], theirs);

            EXPECT_TRUE(SameBits(residualOurs, residualTheirs)) << residualOurs << " vs " << residualTheirs;
            EXPECT_TRUE(SameBits(ours.m_appliedImpulse, theirs.m_appliedImpulse));
            // Sides 0 and 1 are our A and B; adding 2 gives Bullet's copy of the same body.
            for (int side = 0; side < 2; ++side) {
                ExpectSameBits(bodies[side].internalGetDeltaLinearVelocity(),
                               bodies[side + 2].internalGetDeltaLinearVelocity(), "linear");
                ExpectSameBits(bodies[side].internalGetDeltaAngularVelocity(),
                               bodies[side + 2].internalGetDeltaAngularVelocity(), "angular");
            }
            // Stops at the first differing round, where the trace names the case, instead of
            // repeating the failure for hundreds of rows.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The row step really moves the bodies: a row pushing two bodies apart changes both, against
// a static body only the dynamic one.
TEST(RowSolver, AppliesTheImpulseToDynamicBodiesOnly) {
    for (bool dynamicB : {true, false}) {
        auto bodies = std::make_unique<btSolverBody[]>(2);
        // Made anew in each pass, so body A starts from the same numbers whether B is dynamic or
        // static.
        Values v;
        Fill(bodies[0], v, true, false);
        Fill(bodies[1], v, dynamicB, false);
        // Copies, not references, as the accessors give the live velocities that SolveRow changes.
        const btVector3 beforeA = bodies[0].internalGetDeltaLinearVelocity();
        const btVector3 beforeB = bodies[1].internalGetDeltaLinearVelocity();
        btSolverConstraint c;
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.m_contactNormal1 = btVector3(0, 1, 0);
        c.m_contactNormal2 = btVector3(0, -1, 0);
        c.m_jacDiagABInv = 1;
        // With no angular parts, no softness and no earlier impulse, Bullet's formula gives 2 -
        // (A.y - B.y), using the delta velocities, clamped to -10..10. The normals point opposite
        // ways, so a positive impulse drives the bodies apart along y.
        c.m_rhs = 2;
        c.m_lowerLimit = -10;
        c.m_upperLimit = 10;
        RowSolver::SolveRow(bodies[0], bodies[1], c);
        EXPECT_NE(c.m_appliedImpulse, 0.0f);
        EXPECT_NE(bodies[0].internalGetDeltaLinearVelocity().y(), beforeA.y());
        // Covers both passes: B's velocity has to change when B is dynamic and must stay the same
        // when it is static.
        EXPECT_EQ(bodies[1].internalGetDeltaLinearVelocity().y() != beforeB.y(), dynamicB);
    }
}

// What sets a chain apart from the plain one: each takes another path through the set-up and
// the row steps.
struct ChainCase {
    const char* name;
    bool frozen;    // a link with a frozen linear axis, another with a frozen angular axis
    bool anchored;  // the first link is jointed to the static box
    bool breaking;  // one joint gives way under a small impulse
};
// Used by the stepping test and the set-up test. Each case after the plain one turns on a single
// flag, so a failure points to one path.
const ChainCase kChainCases[] = {
    {"plain", false, false, false},
    {"frozen axes", true, false, false},
    {"anchored to the static box", false, true, false},
    {"a joint that breaks", false, false, true},
};

// A five-link chain of capsules, jointed with limits, springs and motors, dropped spinning onto a
// box: the same world stepped with Bullet's own solver and with ours, pose for pose, bit for bit,
// in the air (joint rows alone) and on the box (with contacts).
class Chain {
 public:
    // The solver is only borrowed and must outlive the chain, so the tests declare it first.
    Chain(btConstraintSolver& solver, const ChainCase& k)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        floorShape_ = std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10));
        floor_ = std::make_unique<btRigidBody>(0, nullptr, floorShape_.get());
        // The box is 0.5 high on each side of its centre, so its top face lies at y = 0.
        floor_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world_.addRigidBody(floor_.get());
        // Radius 0.1 and a middle part of 0.4 make a capsule 0.6 long. That is the spacing of the
        // links, and its ends lie at the joint anchors 0.3 from the centre.
        linkShape_ = std::make_unique<btCapsuleShape>(0.1f, 0.4f);
        btVector3 inertia;
        linkShape_->calculateLocalInertia(1, inertia);
        for (int i = 0; i < 5; ++i) {
            auto body = std::make_unique<btRigidBody>(1, nullptr, linkShape_.get(), inertia);
            // Each link is turned 0.3 rad further than the one below: link 4 starts at y = 3.9,
            // turned by 1.2 rad. The anchors therefore don't meet at the start, and the joints
            // have an error to correct from the first step.
            body->setWorldTransform(
                btTransform(btQuaternion(btVector3(0, 0, 1), 0.3f * i), btVector3(0, 1.5f + 0.6f * i, 0)));
            body->setAngularVelocity(btVector3(1.0f * i, 2, -1));
            // Keeps resting links from falling asleep, which would take them out of the solve.
            body->setActivationState(DISABLE_DEACTIVATION);
            if (k.frozen && i == 2) body->setLinearFactor(btVector3(0, 1, 1));
            if (k.frozen && i == 3) body->setAngularFactor(btVector3(1, 0, 1));
            world_.addRigidBody(body.get());
            // The first link has nothing to hang on unless the chain is anchored. That makes four
            // joints in a free chain and five in an anchored one.
            btRigidBody* previous = !links_.empty() ? links_.back().get()
                                    : k.anchored    ? floor_.get()
                                                    : nullptr;
            if (previous) {
                // The box's centre is at y = -0.5, so its anchor is at y = 1.0 in the world. The
                // lower end of link 0 starts at 1.2, which leaves 0.2 for this joint to close.
                const btVector3 anchor = links_.empty() ? btVector3(0, 1.5f, 0) : btVector3(0, 0.3f, 0);
                auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
                    *previous, *body, btTransform(btQuaternion::getIdentity(), anchor),
                    btTransform(btQuaternion::getIdentity(), btVector3(0, -0.3f, 0)));
                if (k.breaking && i == 3) joint->setBreakingImpulseThreshold(0.2f);
                // Equal lower and upper limits lock an axis. All three linear axes are locked, and
                // so is the angular y axis, while x and z may turn within their ranges.
                joint->setLinearLowerLimit(btVector3(0, 0, 0));
                joint->setLinearUpperLimit(btVector3(0, 0, 0));
                joint->setAngularLowerLimit(btVector3(-0.5f, 0, -0.8f));
                joint->setAngularUpperLimit(btVector3(0.5f, 0, 0.8f));
                // Axes 0 to 2 are linear and 3 to 5 angular, so the motor turns about z and the
                // spring acts about x.
                joint->enableMotor(5, true);
                joint->setTargetVelocity(5, 1.5f);
                joint->setMaxMotorForce(5, 3);
                joint->enableSpring(3, true);
                joint->setStiffness(3, 40);
                // The flag turns off collisions between the two jointed bodies, whose ends
                // overlap.
                world_.addConstraint(joint.get(), true);
                joints_.push_back(std::move(joint));
            }
            // Comes last because `links_.back()` must still be the previous link while the joint
            // is made. Moving the pointer leaves the body where it is, so the addresses held by
            // the world and the joint stay valid.
            links_.push_back(std::move(body));
        }
    }
    // The world doesn't own what was added to it and, by the member order, is destroyed after the
    // joints and bodies. They are taken out here while all of them still exist, joints before the
    // bodies they connect.
    ~Chain() {
        for (auto& j : joints_) world_.removeConstraint(j.get());
        for (auto& b : links_) world_.removeRigidBody(b.get());
        world_.removeRigidBody(floor_.get());
    }

    // With zero substeps allowed, Bullet makes one step of exactly the given length and carries no
    // remaining time into the next call.
    void Step() { world_.stepSimulation(1.0f / 60, 0, 1.0f / 60); }
    // A joint that breaks is disabled but stays in the world, so the size of the list would not
    // show it.
    int EnabledJoints() const {
        int n = 0;
        for (const auto& j : joints_) n += j->isEnabled() ? 1 : 0;
        return n;
    }
    // Appends borrowed pointers, valid while the chain lives. The box is not among the bodies,
    // though an anchored chain's first joint refers to it.
    void Parts(std::vector<btCollisionObject*>& bodies, std::vector<btTypedConstraint*>& joints) {
        for (auto& b : links_) bodies.push_back(b.get());
        for (auto& j : joints_) joints.push_back(j.get());
    }
    const btRigidBody& Link(int i) const { return *links_[static_cast<size_t>(i)]; }
    // Counts manifolds, which belong to pairs of colliding objects, and not single contact points.
    int Contacts() const { return dispatcher_.getNumManifolds(); }

 private:
    // The world uses the three members above it, so they have to be built before it and destroyed
    // after it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btDiscreteDynamicsWorld world_;
    std::unique_ptr<btCollisionShape> floorShape_, linkShape_;
    std::unique_ptr<btRigidBody> floor_;
    std::vector<std::unique_ptr<btRigidBody>> links_;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints_;
};

TEST(RowSolver, StepsAJointedChainExactlyAsBulletsSolver) {
    for (const ChainCase& k : kChainCases) {
        SCOPED_TRACE(k.name);
        // Each world has a solver of its own, because a solver keeps working arrays and a random
        // seed from step to step.
        btSequentialImpulseConstraintSolver bulletSolver;
        RowSolver ourSolver;
        Chain theirs(bulletSolver, k);
        Chain ours(ourSolver, k);
        bool touched = false;
        // Both worlds advance together and are compared after every step, so a failure names the
        // first step and link that differ, before the difference spreads.
        for (int step = 0; step < 240; ++step) {
            theirs.Step();
            ours.Step();
            touched = touched || theirs.Contacts() > 0;
            for (int i = 0; i < 5; ++i) {
                const btTransform& a = theirs.Link(i).getWorldTransform();
                const btTransform& b = ours.Link(i).getWorldTransform();
                // Compares the whole transform, including the unused fourth float of each basis
                // row and of the origin.
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "link " << i << " at step " << step;
                const btVector3 va = theirs.Link(i).getAngularVelocity(),
                                vb = ours.Link(i).getAngularVelocity();
                ASSERT_EQ(std::memcmp(&va, &vb, sizeof va), 0) << "link " << i << " at step " << step;
            }
            ASSERT_EQ(theirs.EnabledJoints(), ours.EnabledJoints()) << "at step " << step;
        }
        // A free chain has to fall: link 0 starts at y = 1.5 and must end below 1. The anchored
        // one is held up by its first joint, so neither check applies to it.
        if (!k.anchored) {
            EXPECT_TRUE(touched);  // the chain reached the box, so contact sweeps were compared too
            EXPECT_LT(ours.Link(0).getWorldTransform().getOrigin().y(), 1.0f);
        }
        if (k.breaking) {
            EXPECT_EQ(ours.EnabledJoints(), 3);  // the weak joint gave way
        }
    }
}

// The joint rows as the set-up leaves them, Bullet's and ours, field for field: the solve of
// the chain above only shows what reaches the poses.
template <class Solver>
class RowsAfterSetUp : public Solver {
 public:
    // Opens the protected set-up step to the test. No manifolds are passed, so the joints are the
    // only source of rows. `this->` is needed because the base class depends on the template
    // parameter.
    btScalar Setup(btCollisionObject** bodies, int numBodies, btTypedConstraint** constraints,
                   int numConstraints, const btContactSolverInfo& info) {
        return this->solveGroupCacheFriendlySetup(bodies, numBodies, nullptr, 0, constraints, numConstraints,
                                                  info, nullptr);
    }
    const btConstraintArray& Rows() const { return this->m_tmpSolverNonContactConstraintPool; }
};

TEST(RowSolver, SetsUpJointRowsExactlyAsBullet) {
    for (const ChainCase& k : kChainCases) {
        SCOPED_TRACE(k.name);
        btSequentialImpulseConstraintSolver stepper;
        Chain chain(stepper, k);
        // Only Bullet's solver moves the chain, so both set-ups start from one state that doesn't
        // depend on the solver under test.
        for (int step = 0; step < 20; ++step) chain.Step();  // joints bent, bodies moving
        std::vector<btCollisionObject*> bodies;
        std::vector<btTypedConstraint*> joints;
        chain.Parts(bodies, joints);
        btContactSolverInfo info;
        // The same length as in Chain::Step; the rows' error correction depends on it.
        info.m_timeStep = 1.0f / 60;
        RowsAfterSetUp<RowSolver> ours;
        RowsAfterSetUp<btSequentialImpulseConstraintSolver> theirs;
        // Both set-ups read the same chain. Neither is followed by iterations or a finishing step,
        // so the chain isn't stepped between them.
        ours.Setup(bodies.data(), static_cast<int>(bodies.size()), joints.data(),
                   static_cast<int>(joints.size()), info);
        theirs.Setup(bodies.data(), static_cast<int>(bodies.size()), joints.data(),
                     static_cast<int>(joints.size()), info);
        ASSERT_EQ(ours.Rows().size(), theirs.Rows().size());
        // Without any rows the loop below would pass without comparing anything.
        ASSERT_GT(ours.Rows().size(), 0);
        for (int r = 0; r < ours.Rows().size(); ++r) {
            SCOPED_TRACE(r);
            const btSolverConstraint& a = ours.Rows()[r];
            const btSolverConstraint& b = theirs.Rows()[r];
            ExpectSameBits(a.m_relpos1CrossNormal, b.m_relpos1CrossNormal, "relpos1CrossNormal");
            ExpectSameBits(a.m_contactNormal1, b.m_contactNormal1, "contactNormal1");
            ExpectSameBits(a.m_relpos2CrossNormal, b.m_relpos2CrossNormal, "relpos2CrossNormal");
            ExpectSameBits(a.m_contactNormal2, b.m_contactNormal2, "contactNormal2");
            ExpectSameBits(a.m_angularComponentA, b.m_angularComponentA, "angularComponentA");
            ExpectSameBits(a.m_angularComponentB, b.m_angularComponentB, "angularComponentB");
            // The first pair is spelled out so that the element type of the list can be deduced;
            // the braces after it convert to that type.
            for (auto [x, y] : {std::pair{a.m_appliedImpulse, b.m_appliedImpulse},
                                {a.m_appliedPushImpulse, b.m_appliedPushImpulse},
                                {a.m_jacDiagABInv, b.m_jacDiagABInv},
                                {a.m_rhs, b.m_rhs},
                                {a.m_cfm, b.m_cfm},
                                {a.m_lowerLimit, b.m_lowerLimit},
                                {a.m_upperLimit, b.m_upperLimit}})
                EXPECT_TRUE(SameBits(x, y)) << x << " vs " << y;
            EXPECT_EQ(a.m_originalContactPoint, b.m_originalContactPoint);
            // The ids are positions in each solver's own list of bodies, so equal ids mean that
            // both entered the bodies in the same order.
            EXPECT_EQ(a.m_solverBodyIdA, b.m_solverBodyIdA);
            EXPECT_EQ(a.m_solverBodyIdB, b.m_solverBodyIdB);
            EXPECT_EQ(a.m_overrideNumSolverIterations, b.m_overrideNumSolverIterations);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace ss::bullet
