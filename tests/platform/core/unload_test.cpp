// What the destroy callbacks of an unloading scene can still find: the roots destroyed before
// theirs are gone from every search, the ones after are still there.
#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

std::vector<WeakRef<Probe>>& Watched() {
    static std::vector<WeakRef<Probe>> refs;
    return refs;
}

// Notes what the world still holds when it is destroyed; destroys `other` as it goes.
class Looker : public Probe {
 public:
    void OnDestroy() override {
        World& w = GetWorld();
        std::string seen = "Destroy ";
        for (Probe* p : w.FindComponents<Probe>(true)) seen += p->tag;
        seen += " find=";
        for (const char* path : {"A", "B", "B/Kid", "C"}) seen += w.Find(path) ? "1" : "0";
        seen += " weak=";
        for (const WeakRef<Probe>& ref : Watched()) seen += ref ? "1" : "0";
        seen += " n=" + std::to_string(w.ObjectCount());
        Note(seen);
        if (other) w.Destroy(*other);
    }
};
SS_REGISTER(Looker, Probe) {}

class Unload : public ::testing::Test {
 protected:
    void SetUp() override {
        Journal().clear();
        Watched().clear();
    }
    void Load(const char* scene) {
        t.world.LoadSceneJson(scene);
        for (Probe* p : t.world.FindComponents<Probe>(true)) Watched().push_back(p);
        Journal().clear();
    }
    TestWorld t;
};

constexpr const char* kNew = R"({"objects":[{"name":"New"}]})";

TEST_F(Unload, LaterRootsSeeOnlyWhatIsLeft) {
    Load(R"({"objects":[{"name":"A","components":[{"type":"Looker","tag":"a"}]},
        {"name":"B","components":[{"type":"Looker","tag":"b"}],
         "children":[{"name":"Kid","active":false,"components":[{"type":"Looker","tag":"k"}]}]},
        {"name":"C","components":[{"type":"Looker","tag":"c"}]}]})");
    t.world.LoadSceneJson(kNew);
    // A root is out of Find from the start of its own callbacks; the inactive kid was never
    // created, so it has no destroy callback of its own.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Disable", "a:Destroy abkc find=0111 weak=1111 n=4",
                                                   "b:Disable", "b:Destroy bkc find=0001 weak=0111 n=3",
                                                   "c:Disable", "c:Destroy c find=0000 weak=0001 n=1"}));
    for (const WeakRef<Probe>& ref : Watched()) EXPECT_FALSE(ref);
    EXPECT_EQ(t.world.ObjectCount(), 1u);
    EXPECT_NE(t.world.Find("New"), nullptr);
}

TEST_F(Unload, ARootDestroyedByAnEarlierOneIsDestroyedOnce) {
    Load(R"({"objects":[{"name":"A","components":[{"type":"Looker","tag":"a","other":"C"}]},
        {"name":"B","components":[{"type":"Looker","tag":"b"}]},
        {"name":"C","components":[{"type":"Looker","tag":"c"}]}]})");
    t.world.LoadSceneJson(kNew);
    // C goes at once, inside A's callback; the unload then passes over it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Disable", "a:Destroy abc find=0101 weak=111 n=3",
                                                   "c:Disable", "c:Destroy abc find=0100 weak=111 n=3",
                                                   "b:Disable", "b:Destroy b find=0000 weak=010 n=1"}));
    EXPECT_EQ(t.world.ObjectCount(), 1u);
}

}  // namespace
}  // namespace ss::test
