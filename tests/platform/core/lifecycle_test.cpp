// The order of behaviour callbacks across scene shapes, compared with tables.
#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

using Lines = std::vector<std::string>;

// Probes in every test write to the one list behind Journal(), so lines left by an earlier test
// would show up in the next one's first comparison unless SetUp emptied it.
class Lifecycle : public ::testing::Test {
 protected:
    void SetUp() override { Journal().clear(); }
    // Copies the list before clearing it, because Journal() hands out the live list. Each call
    // therefore returns just the lines logged since the previous call, which lets a test check
    // load and frame separately.
    Lines Take() {
        Lines out = Journal();
        Journal().clear();
        return out;
    }
    TestWorld t;
};

// The two lists do not overlap: afterLoad is what loading alone logs, and afterFirstFrame is what
// one further frame adds. An empty list demands silence.
struct SceneCase {
    const char* name;
    const char* scene;
    Lines afterLoad;
    Lines afterFirstFrame;
};

class LifecycleScenes : public Lifecycle, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(LifecycleScenes, CallbackOrder) {
    const SceneCase& c = GetParam();
    t.world.LoadSceneJson(c.scene);
    EXPECT_EQ(Take(), c.afterLoad);
    t.RunFrames(1);
    EXPECT_EQ(Take(), c.afterFirstFrame);
}

// Loading walks objects depth first in file order and pairs Create with Enable for each behaviour,
// so A's child B comes before C. Start waits for the first frame. Under an inactive parent a child
// logs nothing, not even Create, although its own flag is on. A disabled behaviour on an active
// object gets Create but neither Enable nor Start. Naming Probe in executionOrder leaves two
// Probes in file order between themselves.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LifecycleScenes,
    ::testing::Values(
        SceneCase{"nested_file_order",
                  R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"a"}],
                       "children":[{"name":"B","components":[{"type":"Probe","tag":"b"}]}]},
                      {"name":"C","components":[{"type":"Probe","tag":"c"}]}]})",
                  {"a:Create", "a:Enable", "b:Create", "b:Enable", "c:Create", "c:Enable"},
                  {"a:Start", "b:Start", "c:Start"}},
        SceneCase{"inactive_parent_hides_child",
                  R"({"objects":[{"name":"A","active":false,"components":[{"type":"Probe","tag":"a"}],
                       "children":[{"name":"B","components":[{"type":"Probe","tag":"b"}]}]},
                      {"name":"C","components":[{"type":"Probe","tag":"c"}]}]})",
                  {"c:Create", "c:Enable"},
                  {"c:Start"}},
        SceneCase{"disabled_behaviour_is_created_not_started",
                  R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"a","enabled":false}]}]})",
                  {"a:Create"},
                  {}},
        SceneCase{"execution_order_first",
                  R"({"executionOrder":["Probe"],
                      "objects":[{"name":"A","components":[{"type":"Probe","tag":"a"}]},
                                 {"name":"B","components":[{"type":"Probe","tag":"b"}]}]})",
                  {"a:Create", "a:Enable", "b:Create", "b:Enable"},
                  {"a:Start", "b:Start"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, FrameCallbacksRunInFrameOrder) {
    t.world.LoadSceneJson(
        R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"a","logFrames":true}]}]})");
    // Drops the Create and Enable lines of the load, so the next comparison begins with Start.
    Take();
    // With a fixed step of 0.02, the first frame of 0.02 holds exactly one step, and the following
    // 0.01 falls short of another.
    Time::SetFixedDeltaTime(0.02f);
    t.world.Frame(0.02);
    EXPECT_EQ(Take(), (Lines{"a:Start", "a:Step", "a:Frame", "a:After"}));
    t.world.Frame(0.01);  // not enough game time for a step
    EXPECT_EQ(Take(), (Lines{"a:Frame", "a:After"}));
}

TEST_F(Lifecycle, EnablingLaterStartsBeforeTheNextFrame) {
    t.world.LoadSceneJson(
        R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"a","enabled":false}]}]})");
    // Frames pass while the behaviour is disabled, to show that its Start stays pending rather
    // than being used up or skipped.
    t.RunFrames(3);
    Take();
    auto* p = t.world.Find("A")->GetComponent<Probe>();
    p->SetEnabled(true);
    // Enable is logged inside SetEnabled itself, with no frame in between, while Start needs the
    // next frame.
    EXPECT_EQ(Take(), (Lines{"a:Enable"}));
    t.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"a:Start"}));
    p->SetEnabled(false);
    p->SetEnabled(true);
    t.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"a:Disable", "a:Enable"}));  // start runs once only
}

TEST_F(Lifecycle, DeactivationDisablesSubtreeAndReactivationDoesNotRecreate) {
    t.world.LoadSceneJson(R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"a"}],
        "children":[{"name":"B","components":[{"type":"Probe","tag":"b"}]},
                    {"name":"Off","active":false,"components":[{"type":"Probe","tag":"off"}]}]}]})");
    t.RunFrames(1);
    Take();
    Object* a = t.world.Find("A");
    a->SetActive(false);
    // The child named Off was never active, so it has nothing to disable and logs no line here.
    EXPECT_EQ(Take(), (Lines{"a:Disable", "b:Disable"}));
    // Deactivating A leaves B's own flag alone. ActiveInHierarchy also depends on the parents,
    // which is how B comes back by itself when A does.
    EXPECT_FALSE(t.world.Find("A/B")->ActiveInHierarchy());
    EXPECT_TRUE(t.world.Find("A/B")->ActiveSelf());
    a->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a:Enable", "b:Enable"}));
    // Creation was put off until the object first became active in the hierarchy, so Off gets its
    // Create here, long after the load, while A and B got just Enable above.
    t.world.Find("A/Off")->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"off:Create", "off:Enable"}));
}

// Destroys and spawns made inside callbacks.
class Spawner : public Probe {
 public:
    int frames = 0;
    // Replaces Probe's OnFrame, so a Spawner logs no Frame line whatever logFrames says. The
    // test's first frame brings the count to 1 and does nothing more; its second does the work.
    void OnFrame() override {
        if (++frames != 2) return;  // the frame after the first
        Object& spawned = GetWorld().CreateObject("Spawned");
        spawned.SetActive(false);  // so the tag is set before creation runs
        spawned.AddComponent<Probe>()->tag = "s";
        spawned.SetActive(true);
        if (other) GetWorld().Destroy(*other);
        // The note tells whether Destroy marked the object at once. IsDestroyed is already true
        // here, although the victim's Disable and Destroy callbacks come later.
        Note(other && other->IsDestroyed() ? "destroy-queued" : "spawned");
    }
};
// The body is empty because the scene sets just "tag" and "other" on a Spawner, and both are
// registered by its base, Probe.
SS_REGISTER(Spawner, Probe) {}

TEST_F(Lifecycle, SpawnAndDestroyDuringAFrame) {
    t.world.LoadSceneJson(R"({"objects":[
        {"name":"Victim","components":[{"type":"Probe","tag":"v","logFrames":true}],
         "children":[{"name":"Child","components":[{"type":"Probe","tag":"vc"}]}]},
        {"name":"S","components":[{"type":"Spawner","tag":"sp","other":"Victim"}]}]})");
    // The first frame gets the Start lines out of the way and brings the Spawner's count to 1, so
    // that it acts in the next one.
    t.RunFrames(1);
    Take();
    t.RunFrames(1);
    // The victim's frame still runs (it was earlier in order); the spawned object is created at
    // once but starts next frame; the destroy lands at the end of the frame, parents first.
    EXPECT_EQ(Take(), (Lines{"v:Step", "v:Frame", "s:Create", "s:Enable", "sp:destroy-queued", "v:After",
                             "v:Disable", "vc:Disable", "v:Destroy", "vc:Destroy"}));
    EXPECT_EQ(t.world.Find("Victim"), nullptr);
    // The object spawned in the last frame gets its Start now. The victim adds no lines because it
    // is gone.
    t.RunFrames(1);
    EXPECT_EQ(Take(), (Lines{"s:Start"}));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObject) {
    t.world.LoadSceneJson(
        R"({"objects":[{"name":"A","components":[{"type":"Probe","tag":"x"},{"type":"Probe","tag":"y"}]}]})");
    t.RunFrames(1);
    Take();
    Object* a = t.world.Find("A");
    // Outside a frame nothing is queued: Disable and Destroy are logged before the call returns.
    // Index 0 is x, the first in file order.
    t.world.Destroy(*a->GetComponents<Probe>()[0]);
    EXPECT_EQ(Take(), (Lines{"x:Disable", "x:Destroy"}));
    ASSERT_EQ(a->GetComponents<Probe>().size(), 1u);
    EXPECT_EQ(a->GetComponent<Probe>()->tag, "y");
}

TEST_F(Lifecycle, ReloadDestroysAllButKeptObjects) {
    t.world.LoadSceneJson(R"({"objects":[{"name":"Kept","components":[{"type":"Probe","tag":"k"}]},
                                          {"name":"Gone","components":[{"type":"Probe","tag":"g"}]}]})");
    t.RunFrames(1);
    t.world.KeepAcrossLoads(*t.world.Find("Kept"));
    Take();
    t.world.LoadSceneJson(R"({"objects":[{"name":"New","components":[{"type":"Probe","tag":"n"}]}]})");
    // The old scene is torn down before the new one is built, so g's lines precede n's. The kept
    // object logs nothing at all, neither a Disable nor a second Enable.
    EXPECT_EQ(Take(), (Lines{"g:Disable", "g:Destroy", "n:Create", "n:Enable"}));
    EXPECT_NE(t.world.Find("Kept"), nullptr);
    EXPECT_EQ(t.world.Find("Gone"), nullptr);
    EXPECT_EQ(t.world.SceneLoads(), 2);
}

TEST_F(Lifecycle, SceneLoadRequestedInAFrameAppliesAtItsEnd) {
    t.world.SetContentRoot(SS_SOURCE_DIR "/tests/fixtures/content");
    t.world.LoadScene(0);
    ASSERT_NE(t.world.Find("Probe0"), nullptr);
    t.RunFrames(1);
    Take();
    // Set on the instance that is about to be replaced, so a p0:After line can come just from the
    // old object finishing its frame.
    t.world.Find("Probe0")->GetComponent<Probe>()->logFrames = true;
    // A request made during a frame (as a button would) lands after the frame's last walk.
    struct Reloader : Behaviour {
        void OnFrame() override { SceneManager::LoadScene(0); }
    };
    // R is not kept across loads, so it goes with the old scene and does not ask for another load.
    t.world.CreateObject("R").AddComponent<Reloader>();
    t.RunFrames(1);
    Lines got = Take();
    ASSERT_GE(got.size(), 3u);
    // The new instance's Enable is the last line because its Start has to wait for a frame that
    // has not run yet.
    EXPECT_EQ(got.back(), "p0:Enable");
    EXPECT_NE(std::find(got.begin(), got.end(), "p0:After"), got.end());
    EXPECT_EQ(t.world.SceneLoads(), 2);
    EXPECT_EQ(t.world.SceneIndex(), 0);
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

// A duplicate manager removes itself while the scene is still being created.
class SelfRemover : public Probe {
 public:
    // The base call comes first so that d:Create is logged before the removal is asked for. The
    // tag was already read from the scene by then.
    void OnCreate() override {
        Probe::OnCreate();
        GetWorld().Destroy(GetObject());
    }
};
SS_REGISTER(SelfRemover, Probe) {}

// Dup's own Enable, its second component and the object Next are all still created after the
// request. When the removal lands, both components are disabled before either is destroyed.
TEST_F(Lifecycle, DestroyDuringSceneCreationWaitsForTheLoadToFinish) {
    t.world.LoadSceneJson(
        R"({"objects":[{"name":"Dup","components":[{"type":"SelfRemover","tag":"d"},{"type":"Probe","tag":"d2"}]},
                                          {"name":"Next","components":[{"type":"Probe","tag":"n"}]}]})");
    // The rest of the load ran on live objects, then the removal landed.
    EXPECT_EQ(Take(), (Lines{"d:Create", "d:Enable", "d2:Create", "d2:Enable", "n:Create", "n:Enable",
                             "d:Disable", "d2:Disable", "d:Destroy", "d2:Destroy"}));
    EXPECT_EQ(t.world.Find("Dup"), nullptr);
    EXPECT_NE(t.world.Find("Next"), nullptr);
}

}  // namespace
}  // namespace ss::test
