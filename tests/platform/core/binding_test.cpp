/*
 * Checks how a Binding picks its argument and what happens once its target is destroyed. Counter
 * registers Add as a named operation and records the last value it got, which shows whose argument
 * arrived.
 */
#include "platform/core/binding.h"

#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

class Counter : public Behaviour {
 public:
    int calls = 0;
    int last = 0;
    void Add(int n) {
        ++calls;
        last = n;
    }
};
SS_REGISTER(Counter, Behaviour) { c.Operation("Add", &Counter::Add); }

TEST(Binding, CallsItsOperationAndOutlivesItsTarget) {
    TestWorld t;
    Object& target = t.world.CreateObject("Target");
    auto* counter = target.AddComponent<Counter>();
    Binding own{&target, "Counter", "Add", OpArg(7)};
    // With no argument of its own, this binding hands on the caller's.
    Binding passed{&target, "", "Add", {}};
    own.Invoke(OpArg(1));
    EXPECT_EQ(counter->last, 7) << "the binding's own argument wins";
    passed.Invoke(OpArg(3));
    EXPECT_EQ(counter->last, 3) << "otherwise the caller's value goes through";

    std::vector<std::string> warnings;
    // The sink holds a reference to the local warnings, so it is removed again before the test
    // returns.
    Log::SetSink([&](LogLevel l, const std::string& line) {
        if (l >= LogLevel::Warn) warnings.push_back(line);
    });
    t.world.Destroy(target);
    own.Invoke();  // the target is gone: logged, nothing touched
    Log::SetSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no live target"), std::string::npos);
}

}  // namespace
}  // namespace ss::test
