// Component searches by class: the answers kept per dynamic type must match what a fresh
// dynamic_cast gives, whichever type was asked about first.
#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/weak_ref.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

class CastBase : public Behaviour {};
class CastDerived final : public CastBase {};
class CastOther : public Behaviour {};

TEST(ComponentCast, KeptAnswersMatchEachDynamicType) {
    World world;
    // CastOther is added first, so a search for CastBase has to pass over a component that does
    // not match before it reaches the derived one.
    Object& mixed = world.CreateObject("Mixed", nullptr);
    auto* other = mixed.AddComponent<CastOther>();
    auto* derived = mixed.AddComponent<CastDerived>();
    Object& plain = world.CreateObject("Plain", nullptr);
    auto* base = plain.AddComponent<CastBase>();

    // Both passes expect the same results, including the null ones, so a kept "no" must hold as
    // well as a kept "yes".
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the kept answers
        SCOPED_TRACE(pass);
        EXPECT_EQ(mixed.GetComponent<CastBase>(), derived);
        EXPECT_EQ(mixed.GetComponent<CastDerived>(), derived);
        EXPECT_EQ(mixed.GetComponent<CastOther>(), other);
        EXPECT_EQ(mixed.GetComponents<Behaviour>().size(), 2u);
        EXPECT_EQ(plain.GetComponent<CastBase>(), base);
        EXPECT_EQ(plain.GetComponent<CastDerived>(), nullptr);
        EXPECT_EQ(plain.GetComponent<CastOther>(), nullptr);
        // The static type here is Component, so the answer has to come from the object's dynamic
        // type, CastBase, which is not a CastDerived.
        const Component* c = base;
        EXPECT_EQ(ComponentCast::To<CastBase>(c), base);
        EXPECT_EQ(ComponentCast::To<CastDerived>(c), nullptr);
    }
    const std::vector<CastBase*> found = world.FindComponents<CastBase>();
    // The derived instance counts as a CastBase too, and comes first, as its object was created
    // first.
    EXPECT_EQ(found, (std::vector<CastBase*>{derived, base}));
}

TEST(LifeToken, RefsExpireOnEndAndAfterIt) {
    LifeToken watched;
    const std::weak_ptr<char> before = watched.Watch();
    EXPECT_FALSE(before.expired());
    watched.End();
    EXPECT_TRUE(before.expired());
    // Watching after the end must not bring the token back to life.
    EXPECT_TRUE(watched.Watch().expired());

    // Here End comes before any Watch, so the token has to remember that it ended even though no
    // reference existed to expire.
    LifeToken neverWatched;
    neverWatched.End();
    EXPECT_TRUE(neverWatched.Watch().expired());
}

}  // namespace
}  // namespace ss::test
