// From the third load of a scene on, inactive subtrees nothing outside points into are built only
// when first needed. Whatever touches them first, the scene must look and run exactly as a scene
// built whole at load does.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/core/probe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

class Pointer : public Behaviour {
 public:
    Object* target = nullptr;
    Probe* probe = nullptr;
};
SS_REGISTER(Pointer, Behaviour) { c.Field("target", &Pointer::target).Field("probe", &Pointer::probe); }

// Looks into the panel and shows it from inside the frame's walk over behaviours.
class Peek : public Behaviour {
 public:
    void OnFrame() override {
        if (done_) return;
        done_ = true;
        GetWorld().Find("Panel/Row/Cell");
        GetWorld().Find("Panel")->SetActive(true);
    }

 private:
    bool done_ = false;
};
SS_REGISTER(Peek, Behaviour) {}

// Panel waits: only its root is pointed at from outside, and it points out both ways. Blocked is
// pointed into, so it is built at load.
const char* kScene = R"({"objects": [
  {"name": "Manager", "components": [
     {"type": "Probe", "tag": "manager", "logFrames": true},
     {"type": "Pointer", "target": "Panel", "probe": "Blocked/Text"}]},
  {"name": "Panel", "active": false,
   "components": [{"type": "Probe", "tag": "panel", "logFrames": true, "other": "Manager"}],
   "children": [
     {"name": "Row", "components": [
        {"type": "Probe", "tag": "row", "logFrames": true, "other": "Panel/Row/Cell", "otherProbe": "Manager"}],
      "children": [{"name": "Cell", "components": [{"type": "Probe", "tag": "cell", "logFrames": true}]}]},
     {"name": "Off", "active": false, "components": [{"type": "Probe", "tag": "off"}]}]},
  {"name": "Blocked", "active": false, "children": [{"name": "Text", "components": [{"type": "Probe", "tag": "text"}]}]},
  {"name": "Later", "components": [{"type": "Probe", "tag": "later", "logFrames": true}]}
]})";

// What a player's code could see of the scene after `touch`, as one text.
std::string Look(TestWorld& t, const std::function<void(World&)>& touch) {
    Journal().clear();
    touch(t.world);
    t.RunFrames(2);
    World& w = t.world;
    std::string seen;
    for (const std::string& line : Journal()) seen += line + " ";
    seen += "| probes:";
    for (Probe* p : w.FindComponents<Probe>(true)) seen += " " + p->tag;
    seen += " | objects: " + std::to_string(w.ObjectCount());
    Object* panel = w.Find("Panel");
    if (!panel) return seen + " | no panel";
    seen += " | children:";
    for (Object* c : panel->Children()) seen += " " + c->Name();
    Object* manager = w.Find("Manager");
    Object* row = w.Find("Panel/Row");
    Probe* rowProbe = row ? row->GetComponent<Probe>() : nullptr;
    seen += " | refs:";
    seen += manager->GetComponent<Pointer>()->target == panel ? " root" : " ROOT?";
    seen += manager->GetComponent<Pointer>()->probe == w.Find("Blocked/Text")->GetComponent<Probe>()
                ? " into"
                : " INTO?";
    seen += panel->GetComponent<Probe>()->other == manager ? " out" : " OUT?";
    if (rowProbe) {
        seen += rowProbe->other == w.Find("Panel/Row/Cell") ? " inner" : " INNER?";
        seen += rowProbe->otherProbe == manager->GetComponent<Probe>() ? " outcomp" : " OUTCOMP?";
    }
    return seen;
}

struct Touch {
    const char* name;
    std::function<void(World&)> touch;
};

class UnbuiltSubtree : public ::testing::TestWithParam<Touch> {};

TEST_P(UnbuiltSubtree, LooksAndRunsAsABuiltOne) {
    std::string built, waiting;
    {
        TestWorld t;
        t.world.LoadSceneJson(kScene, "wait.json");
        ASSERT_TRUE(t.world.Find("Panel")->IsBuilt());
        built = Look(t, GetParam().touch);
    }
    {
        TestWorld t;
        for (int load = 0; load < 3; ++load) t.world.LoadSceneJson(kScene, "wait.json");
        ASSERT_FALSE(t.world.Find("Panel")->IsBuilt());
        EXPECT_TRUE(t.world.Find("Blocked")->IsBuilt()) << "pointed into from outside";
        waiting = Look(t, GetParam().touch);
    }
    EXPECT_EQ(waiting, built);
}

INSTANTIATE_TEST_SUITE_P(
    FirstTouch, UnbuiltSubtree,
    ::testing::Values(
        Touch{"Nothing", [](World&) {}},
        Touch{"Activation", [](World& w) { w.Find("Panel")->SetActive(true); }},
        Touch{"ActivationOfAnInnerOneFirst",
              [](World& w) {
                  w.Find("Panel/Off")->SetActive(true);
                  w.Find("Panel")->SetActive(true);
              }},
        Touch{"PathSearch", [](World& w) { w.Find("Panel/Row/Cell")->GetComponent<Probe>()->tag += "!"; }},
        Touch{"InactiveSearch", [](World& w) { w.FindComponents<Probe>(true).back()->tag += "!"; }},
        Touch{"NewChild", [](World& w) { w.CreateObject("New", w.Find("Panel")); }},
        Touch{"DuringAFrame", [](World& w) { w.Find("Manager")->AddComponent<Peek>(); }},
        Touch{"Copy", [](World& w) { w.Instantiate(*w.Find("Panel")).SetActive(true); }},
        Touch{"Destroy", [](World& w) { w.Destroy(*w.Find("Panel")); }},
        Touch{"Reload", [](World& w) { w.LoadSceneJson(kScene, "wait.json"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ss::test
