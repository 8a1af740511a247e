// Scene files: fields, references, prefabs, copies, and the messages of bad data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/core/probe.h"
#include "platform/core/registry.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

// The values have a gap, so a lookup that took a name's position in the list for its value would
// turn Wild into 1 and fail.
enum class Mood { Calm = 0, Wild = 3 };

// A plain record rather than a component: it is described through Reflect and appears in scenes as
// a nested object inside a list.
struct Slot {
    int count = 0;
    Object* where = nullptr;
    static void Reflect(RecordFields<Slot>& r) {
        r.Field("count", &Slot::count).Field("where", &Slot::where);
    }
};

// Has one member for each kind of value a scene can hold here, so a single component exercises
// them all: numbers, text, vectors, an enum, references, lists and records.
class Holder : public Behaviour {
 public:
    int number = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Quat turn;
    Color tint;
    Mood mood = Mood::Calm;
    Object* target = nullptr;
    Probe* probe = nullptr;
    std::vector<Object*> list;
    std::vector<Slot> slots;
    // Has the same type as target but is written differently in a scene: {"prefab": "Ball"} names
    // an asset, while a plain string is a path to an object.
    Object* prefab = nullptr;
    int hidden = 7;  // not reflected: copies start from the default
};
SS_REGISTER(Holder, Behaviour) {
    // Gives the enum its scene spellings. The pairs are written out by hand, so a change to Mood
    // has to be repeated here.
    Registry::AddEnumNames(typeid(Mood), {{"Calm", 0}, {"Wild", 3}});
    c.Field("number", &Holder::number)
        .Field("speed", &Holder::speed)
        .Field("flag", &Holder::flag)
        .Field("label", &Holder::label)
        .Field("offset", &Holder::offset)
        .Field("turn", &Holder::turn)
        .Field("tint", &Holder::tint)
        .Field("mood", &Holder::mood)
        .Field("target", &Holder::target)
        .Field("probe", &Holder::probe)
        .Field("list", &Holder::list)
        .Field("slots", &Holder::slots)
        .Field("prefab", &Holder::prefab);
}

class SceneData : public ::testing::Test {
 protected:
    TestWorld t;
};

// Root refers to Other and its Leaf, which come later in the file, so references can be resolved
// just when every object exists. "Other/Leaf#Probe" names the component's class after the hash
// sign.
TEST_F(SceneData, FieldsAndReferencesLoad) {
    t.world.LoadSceneJson(R"({
      "prefabs": {"Ball": {"name": "Ball", "components": [{"type": "Probe", "tag": "ball"}]}},
      "objects": [
        {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 8, "tag": "Player",
         "components": [{"type": "Holder", "number": 4, "speed": 2.5, "flag": true, "label": "hi",
            "offset": [1, 0, -1], "turn": [0, 0, 90], "tint": "#ff800080", "mood": "Wild",
            "target": "Other/Leaf", "probe": "Other/Leaf#Probe", "list": ["Other", null],
            "slots": [{"count": 2, "where": "Other"}], "prefab": {"prefab": "Ball"}}]},
        {"name": "Other", "children": [{"name": "Leaf", "components": [{"type": "Probe", "tag": "leaf"}]}]}
      ]})");
    Object* root = t.world.Find("Root");
    ASSERT_NE(root, nullptr);
    auto* h = root->GetComponent<Holder>();
    EXPECT_EQ(h->number, 4);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->offset, Vec3(1, 0, -1));
    // Rotations are written as Euler angles in degrees and held as a quaternion, so the comparison
    // needs a tolerance.
    EXPECT_NEAR(h->turn.EulerAngles().z, 90, 1e-3);
    // In "#ff800080" the pairs are red, green, blue and alpha. Hex 80 is 128, so green and alpha
    // are both 128 / 255, about 0.502, while blue is 0.
    EXPECT_NEAR(h->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->mood, Mood::Wild);
    EXPECT_EQ(h->target, t.world.Find("Other/Leaf"));
    EXPECT_EQ(h->probe, t.world.Find("Other/Leaf")->GetComponent<Probe>());
    // A null in the list keeps its place as a null entry instead of being dropped.
    EXPECT_EQ(h->list, (std::vector<Object*>{t.world.Find("Other"), nullptr}));
    ASSERT_EQ(h->slots.size(), 1u);
    EXPECT_EQ(h->slots[0].where, t.world.Find("Other"));
    ASSERT_NE(h->prefab, nullptr);
    // The field points at the prefab itself, not at an instance of it in the scene.
    EXPECT_TRUE(h->prefab->IsAsset());
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_TRUE(root->CompareTag("Player"));
    EXPECT_NEAR(root->GetTransform().EulerAngles().y, 90, 1e-3);
    EXPECT_EQ(t.world.FindWithTag("Player"), root);
}

// P2's Holder entry is merged into the prefab's Holder: it changes number to 2 and leaves the
// prefab's target in force. The "set" block reaches a child by its path inside the instance.
TEST_F(SceneData, PrefabInstancesTakeOverridesAndRelativeReferences) {
    t.world.LoadSceneJson(R"({
      "prefabs": {"Figure": {"name": "Figure", "components": [{"type": "Holder", "number": 1, "target": "Arm"}],
                             "children": [{"name": "Arm", "components": [{"type": "Probe", "tag": "arm"}]}]}},
      "objects": [
        {"prefab": "Figure", "name": "P1", "position": [0, 1, 0]},
        {"prefab": "Figure", "name": "P2", "components": [{"type": "Holder", "number": 2}],
         "set": {"Arm": {"active": false}}}
      ]})");
    auto* h1 = t.world.Find("P1")->GetComponent<Holder>();
    auto* h2 = t.world.Find("P2")->GetComponent<Holder>();
    EXPECT_EQ(h1->number, 1);
    EXPECT_EQ(h2->number, 2);
    // "Arm" was written in the prefab relative to its root, so each instance points to its own Arm
    // rather than both to the same one.
    EXPECT_EQ(h1->target, t.world.Find("P1/Arm"));
    EXPECT_EQ(h2->target, t.world.Find("P2/Arm"));
    EXPECT_FALSE(t.world.Find("P2/Arm")->ActiveSelf());
    EXPECT_EQ(t.world.Find("P1")->GetTransform().Position(), Vec3(0, 1, 0));
}

TEST_F(SceneData, CopiesRemapInnerReferencesAndKeepOuterOnes) {
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Outside"},
        {"name": "Figure", "position": [0, 2, 0],
         "components": [{"type": "Holder", "number": 5, "target": "Figure/Arm", "probe": "Figure/Arm",
                         "list": ["Outside", "Figure/Arm"]}],
         "children": [{"name": "Arm", "active": false, "components": [{"type": "Probe", "tag": "arm", "other": "Figure"}]}]}
      ]})");
    Object* original = t.world.Find("Figure");
    // Differs from the default of 7, so the check below can tell a value copied from the original
    // from a member left at its default.
    original->GetComponent<Holder>()->hidden = 99;
    Object& copy = t.world.Instantiate(*original);
    // The copy is renamed so that it no longer shares a name with the original.
    copy.SetName("Copy");
    auto* h = copy.GetComponent<Holder>();
    EXPECT_EQ(h->number, 5);
    EXPECT_EQ(h->hidden, 7) << "private state starts at its default";
    // References into the copied tree are redirected to the matching part of the copy, while
    // Outside, which was not copied, is still the same object. The redirection also works upwards:
    // the Arm's "other" points to the new root.
    EXPECT_EQ(h->target, copy.Find("Arm"));
    EXPECT_EQ(h->probe, copy.Find("Arm")->GetComponent<Probe>());
    EXPECT_EQ(h->list[0], t.world.Find("Outside"));
    EXPECT_EQ(h->list[1], copy.Find("Arm"));
    EXPECT_EQ(copy.Find("Arm")->GetComponent<Probe>()->other, &copy);
    EXPECT_FALSE(copy.Find("Arm")->ActiveSelf()) << "an inactive part stays inactive";
    EXPECT_EQ(copy.GetTransform().Position(), Vec3(0, 2, 0));

    Journal().clear();
    // The copied Arm has never been active, so activating it runs its Create for the first time.
    // The journal was emptied before this to leave out anything logged while copying.
    copy.Find("Arm")->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"arm:Create", "arm:Enable"}));
}

TEST_F(SceneData, PrefabAssetsCopyIntoTheScene) {
    t.world.LoadSceneJson(
        R"({"prefabs": {"Ball": {"name": "Ball", "components": [{"type": "Probe", "tag": "ball"}]}},
        "objects": [{"name": "Spawner", "components": [{"type": "Holder", "prefab": {"prefab": "Ball"}}]}]})");
    // Emptied after the load, so what follows covers reading the asset pointer and then the
    // instantiation.
    Journal().clear();
    Object* asset = t.world.Find("Spawner")->GetComponent<Holder>()->prefab;
    EXPECT_TRUE(Journal().empty()) << "an asset runs no callbacks";
    Object& ball = t.world.Instantiate(*asset, Vec3(0, 3, 0), Quat::Identity());
    EXPECT_FALSE(ball.IsAsset());
    EXPECT_TRUE(ball.ActiveInHierarchy());
    // Instantiate runs Create and Enable before it returns, as the copy is active; no frame is
    // needed.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ball:Create", "ball:Enable"}));
    EXPECT_EQ(t.world.Find("Ball"), &ball);
}

// Reloads build from the expanded data of the last load; they must still see every edit of the
// scene text and of every prefab file it reads.
TEST_F(SceneData, ReloadsSeeEditedScenesAndPrefabFiles) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "reload-content";
    std::filesystem::create_directories(root / "prefabs");
    auto write = [&](const std::filesystem::path& path, const std::string& text) {
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the load that reads the file.
        std::ofstream(path) << text;
    };
    auto box = [](int n) {
        return R"({"name": "Box", "components": [{"type": "Holder", "number": )" + std::to_string(n) + "}]}";
    };
    const std::string scene = R"({"objects": [{"prefab": "Box", "name": "B"}]})";
    t.world.SetContentRoot(root.string());
    struct Step {
        const char* edit;
        std::string prefab, scene;
        int number;
    };
    // The edits from 1 to 2 and back keep the prefab file at the same length, so its size alone
    // would not reveal them. The last step returns to the first scene text and prefab after other
    // versions were loaded in between, and must give 1 again, not the 2 or 3 of the later steps.
    const Step steps[] = {
        {"first load", box(1), scene, 1},
        {"nothing edited", box(1), scene, 1},
        {"prefab file edited", box(2), scene, 2},
        {"scene text edited", box(2),
         R"({"objects": [{"prefab": "Box", "name": "B", "components": [{"type": "Holder", "number": 3}]}]})",
         3},
        {"prefab edited back", box(1), scene, 1},
    };
    for (const Step& s : steps) {
        write(root / "prefabs" / "Box.json", s.prefab);
        // The name is the same at every step, so stale data can be told apart just by the scene
        // text and the prefab file.
        t.world.LoadSceneJson(s.scene, "reload.json");
        Object* b = t.world.Find("B");
        ASSERT_NE(b, nullptr) << s.edit;
        EXPECT_EQ(b->GetComponent<Holder>()->number, s.number) << s.edit;
        // Each load has to replace the object of the one before; a count of 2 would mean that the
        // old B was left behind.
        EXPECT_EQ(t.world.ObjectCount(), 1u) << s.edit;
    }
    std::filesystem::remove_all(root);
}

// Scene files are read afresh at every load, so an edit between loads shows, at any length, even
// once reloads copy the objects built before.
TEST_F(SceneData, SceneFilesReadAfreshAtEveryLoad) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "scene-file";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "scene.json").string();
    auto scene = [](const std::string& number) {
        return R"({"objects": [{"name": "B", "components": [{"type": "Holder", "number": )" + number +
               "}]}]}";
    };
    // Four equal loads come first, so the reuse of built objects, which begins at the third load,
    // is under way before the first edit. Going from 1 to 2 keeps the length, 12345 makes the file
    // longer and 3 makes it shorter again.
    const std::pair<std::string, int> edits[] = {{"1", 1}, {"1", 1}, {"1", 1},         {"1", 1},
                                                 {"2", 2}, {"2", 2}, {"12345", 12345}, {"3", 3}};
    for (const auto& [text, number] : edits) {
        // The file is rewritten even when the text is unchanged, so equal contents must also load
        // correctly from a newly written file.
        std::ofstream(path) << scene(text);
        t.world.LoadSceneFile(path);
        Object* b = t.world.Find("B");
        ASSERT_NE(b, nullptr) << text;
        EXPECT_EQ(b->GetComponent<Holder>()->number, number);
        EXPECT_EQ(t.world.ObjectCount(), 1u);
    }
    std::filesystem::remove(path);
    // With the file gone the load has to fail, although the same path has been loaded many times
    // before. What is remembered must not stand in for the file.
    EXPECT_THROW(t.world.LoadSceneFile(path), SceneDataError);
    std::filesystem::remove_all(dir);
}

// A component's class, whether it was built from scene data, copied, or added in code; a class
// that never registered has none, however often it is asked.
TEST_F(SceneData, ComponentsKnowTheirClass) {
    // Declared locally and never registered, so it has no ClassInfo to be found.
    class Unregistered : public Behaviour {};
    t.world.LoadSceneJson(
        R"({"objects": [{"name": "A", "components": [{"type": "Holder"}, {"type": "Probe"}]}]})");
    Object& a = *t.world.Find("A");
    Object& copy = t.world.Instantiate(a);
    Object& coded = t.world.CreateObject("Coded");
    Component* added = coded.AddComponent<Holder>();
    Component* stranger = coded.AddComponent<Unregistered>();
    const ClassInfo* holder = Registry::Find("Holder");
    const ClassInfo* probe = Registry::Find("Probe");
    // Had both lookups returned null, the comparisons below could match null with null and prove
    // nothing.
    ASSERT_TRUE(holder && probe);
    // The second pass repeats every question, so an answer remembered from the first must be the
    // same, the null one for the unregistered class included.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(a.GetComponent<Holder>()->Class(), holder);
        EXPECT_EQ(a.GetComponent<Probe>()->Class(), probe);
        EXPECT_EQ(copy.GetComponent<Holder>()->Class(), holder);
        EXPECT_EQ(copy.GetComponent<Probe>()->Class(), probe);
        EXPECT_EQ(added->Class(), holder);
        EXPECT_EQ(stranger->Class(), nullptr);
    }
}

// The copy table is sized ahead for a whole scene; sized ahead or grown as it fills, it finds
// every original it was given, and keeps the first copy given for one.
TEST(RemapTableTest, FindsEveryEntryWhetherReservedOrGrown) {
    // Both vectors get their full size here and never grow, so the element addresses used as keys
    // stay valid throughout.
    std::vector<int> originals(5000), copies(5000);
    // Covers no reservation, one that is too small and has to grow past 100 to hold 5000 entries,
    // and one that fits exactly.
    for (const size_t reserved : {size_t{0}, size_t{100}, originals.size()}) {
        RemapTable map;
        // Added before Reserve to show that resizing keeps it. The loop adds the same pair again
        // at index 0, which changes nothing.
        map.Add(&originals[0], &copies[0]);
        map.Reserve(reserved);  // entries already in stay
        for (size_t i = 0; i < originals.size(); ++i) map.Add(&originals[i], &copies[i]);
        // Offers a second copy for an original already in the table. The check below still expects
        // copies[7], so this one must be ignored.
        map.Add(&originals[7], &copies[8]);
        for (size_t i = 0; i < originals.size(); ++i)
            ASSERT_EQ(map.Map(&originals[i]), &copies[i]) << "reserved " << reserved << ", entry " << i;
        int outside = 0;
        // A pointer the table does not know comes back unchanged. That is what lets references to
        // objects outside a copied tree go on pointing to them.
        EXPECT_EQ(map.Map(&outside), &outside);
        // The cast supplies a pointer type, which a bare nullptr does not have.
        EXPECT_EQ(map.Map(static_cast<int*>(nullptr)), nullptr);
    }
}

// A scene expanded ahead on another thread (while the window opens) loads as a first load: the
// same objects, any prefab file edited since then read again, no copy kept before a second load.
TEST_F(SceneData, ScenesExpandedAheadLoadAsFirstLoads) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "ahead-content";
    std::filesystem::create_directories(root / "prefabs");
    // The "target" of "." refers to the object that holds the component, so the check after the
    // load can tell whether the reference points to the new B.
    auto box = [&](int n) {
        std::ofstream(root / "prefabs" / "Box.json")
            << R"({"name": "Box", "components": [{"type": "Holder", "target": ".", "number": )" << n << "}]}";
    };
    const std::string scene = R"({"objects": [{"prefab": "Box", "name": "B"}]})";
    t.world.SetContentRoot(root.string());
    // Runs the expansion on another thread, but get() waits for it, so the world is not used from
    // two threads at once and the captured references stay valid. An exception thrown there would
    // come out of get().
    auto expandAhead = [&] {
        return std::async(std::launch::async,
                          [&] { return SceneLoader::ExpandAhead(t.world, scene, "ahead.json"); })
            .get();
    };
    // The first round leaves the prefab alone and expects 1. The second changes it to 2 after the
    // expansion and before the load, so the number expanded ahead is out of date and 1 + 1 = 2 is
    // expected.
    for (int edited : {0, 1}) {
        box(1);
        std::unique_ptr<SceneCache::Entry> ahead = expandAhead();
        ASSERT_NE(ahead, nullptr);
        // Hands the entry over to the world's cache, where the load below can find it under the
        // same name, scene text and content root.
        t.world.Scenes().Store(std::move(ahead));
        if (edited) box(2);
        t.world.LoadSceneJson(scene, "ahead.json");
        Object* b = t.world.Find("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetComponent<Holder>()->number, 1 + edited);
        EXPECT_EQ(b->GetComponent<Holder>()->target, b);
        SceneCache::Entry* entry = t.world.Scenes().Find("ahead.json", scene, root.string());
        ASSERT_NE(entry, nullptr);
        // Storing data that was expanded ahead must not count as a load, so this is still the
        // first use of the entry and no built objects are kept.
        EXPECT_TRUE(entry->built.empty()) << "copies are kept from the second load on";
    }
    // The same scene and name again, now for the second load of this entry, which is where copies
    // begin to be kept.
    t.world.LoadSceneJson(scene, "ahead.json");
    EXPECT_FALSE(t.world.Scenes().Find("ahead.json", scene, root.string())->built.empty());
    // Called directly on this thread: malformed text is reported by the expansion itself, before
    // any load is attempted.
    EXPECT_THROW(SceneLoader::ExpandAhead(t.world, "{", "bad.json"), SceneDataError);
    std::filesystem::remove_all(root);
}

// From the third load of a scene on, its objects are copies of what the load before built: each
// load must still get objects of its own, its references pointing into them, and the callbacks
// of a fresh load.
TEST_F(SceneData, RepeatedLoadsBuildTheSameSceneAfresh) {
    // Figure and Arm refer to each other and Figure also refers to Other, so a copied scene that
    // still pointed to the previous load's objects would fail the comparisons below.
    const std::string scene = R"({
      "prefabs": {"Ball": {"name": "Ball", "components": [{"type": "Probe", "tag": "ball"}]}},
      "objects": [
        {"name": "Figure", "components": [
            {"type": "Probe", "tag": "fig"},
            {"type": "Holder", "number": 5, "target": "Figure/Arm", "probe": "Figure/Arm",
             "list": ["Other", "Figure/Arm"], "prefab": {"prefab": "Ball"}}],
         "children": [{"name": "Arm", "active": false,
                       "components": [{"type": "Probe", "tag": "arm", "enabled": false, "other": "Figure"}]}]},
        {"name": "Other", "position": [1, 2, 3]}
      ]})";
    Object* firstAsset = nullptr;
    // Four loads cover each way of building: from the text, from the expanded data, and twice from
    // copies, the last of them after a load that was itself copied.
    for (int load = 1; load <= 4; ++load) {
        Journal().clear();
        t.world.LoadSceneJson(scene, "again.json");
        const std::vector<std::string> fresh = {"fig:Create", "fig:Enable"};
        // From the second load on, the journal opens with the old Figure going away. The Arm is
        // inactive and the ball exists just as an asset, so neither logs a line.
        const std::vector<std::string> again = {"fig:Disable", "fig:Destroy", "fig:Create", "fig:Enable"};
        EXPECT_EQ(Journal(), load == 1 ? fresh : again) << "load " << load;
        Object* figure = t.world.Find("Figure");
        Object* arm = t.world.Find("Figure/Arm");
        ASSERT_TRUE(figure && arm) << "load " << load;
        auto* h = figure->GetComponent<Holder>();
        EXPECT_EQ(h->number, 5) << "load " << load;
        EXPECT_EQ(h->target, arm) << "load " << load;
        EXPECT_EQ(h->probe, arm->GetComponent<Probe>()) << "load " << load;
        EXPECT_EQ(h->list, (std::vector<Object*>{t.world.Find("Other"), arm})) << "load " << load;
        EXPECT_EQ(arm->GetComponent<Probe>()->other, figure) << "load " << load;
        EXPECT_FALSE(arm->ActiveSelf()) << "load " << load;
        // Checked apart from the active flag above: being inactive already silences the Arm, so
        // the journal would not show it if a reload lost the disabled state.
        EXPECT_FALSE(arm->GetComponent<Probe>()->Enabled()) << "load " << load;
        EXPECT_EQ(t.world.Find("Other")->GetTransform().Position(), Vec3(1, 2, 3)) << "load " << load;
        // Figure, Arm and Other make three. The prefab asset is not counted.
        EXPECT_EQ(t.world.ObjectCount(), 3u) << "load " << load;
        ASSERT_NE(h->prefab, nullptr);
        EXPECT_TRUE(h->prefab->IsAsset()) << "load " << load;
        // Remembers the asset of the first load. The later loads replace every scene object but
        // must go on pointing to this same asset.
        if (load == 1) firstAsset = h->prefab;
        EXPECT_EQ(h->prefab, firstAsset) << "a prefab asset is made once";
    }
}

// A reference into the running scene (an object kept across loads) follows that object when it
// is replaced between loads.
TEST_F(SceneData, RepeatedLoadsFollowReplacedKeptObjects) {
    const std::string scene =
        R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "/Kept"}]}]})";
    for (int load = 1; load <= 4; ++load) {
        // The kept object outlives the load that followed it, so it is removed by hand here.
        // Outside a frame this happens at once, and the name is free for its successor.
        if (Object* old = t.world.Find("Kept")) t.world.Destroy(*old);
        Object& kept = t.world.CreateObject("Kept");
        // Has to be marked before the load, which would otherwise destroy the object that the
        // scene refers to.
        t.world.KeepAcrossLoads(kept);
        t.world.LoadSceneJson(scene, "kept.json");
        // The path "/Kept", with its leading slash, is looked up in the running world rather than
        // in the file. Comparing addresses shows that a copied scene does not hold on to the
        // object of an earlier round.
        EXPECT_EQ(t.world.Find("A")->GetComponent<Holder>()->target, &kept) << "load " << load;
    }
}

// Every string in mentions has to occur somewhere in the error message; their order and the words
// between them are left open.
struct BadCase {
    const char* name;
    const char* scene;
    std::vector<std::string> mentions;
};

class SceneDataErrors : public SceneData, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneDataErrors, NameTheFileTheObjectAndTheField) {
    const BadCase& c = GetParam();
    try {
        t.world.LoadSceneJson(c.scene, "levels.json");
        // Reached just when the load did not throw, since a bad scene has to end in the handler
        // below.
        FAIL() << "loaded a bad scene";
    } catch (const SceneDataError& e) {
        std::string msg = e.what();
        // Searching backwards from position 0 can match at the very start or not at all, which
        // makes this a test that the message begins with the file's name.
        EXPECT_EQ(msg.rfind("levels.json: ", 0), 0u) << msg;
        for (auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg << " lacks " << m;
    }
    EXPECT_EQ(t.world.ObjectCount(), 0u) << "a failed load leaves nothing behind";
    // Runs a frame after the failed load to show that the world can still be updated with nothing
    // in it.
    t.RunFrames(1);
}

// The two number cases fail at different stages. 1e999 exceeds even a double, so parsing stops
// before any field is known, while 1e39 fits a double but not a float, whose limit is about
// 3.4e38, and the message can name Holder.speed. List positions count from 0, so slots[1] is the
// second slot. A prefab child whose name is the number 7 is passed over in the search for 'Arm',
// and the error is then the missing object.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(
        BadCase{"malformed", R"({"objects": [)", {"malformed JSON"}},
        BadCase{"number_overflow",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","speed":1e999}]}]})",
                {"malformed JSON"}},
        BadCase{"unknown_class",
                R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
                {"A/B", "unknown class 'Nope'"}},
        BadCase{"unknown_field",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","numbr":1}]}]})",
                {"A", "Holder.numbr", "unknown field"}},
        BadCase{"wrong_type",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","number":"four"}]}]})",
                {"A", "Holder.number", "whole number"}},
        BadCase{"wrong_vector",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","offset":[1,2]}]}]})",
                {"Holder.offset", "[x, y, z]"}},
        BadCase{"dangling_reference",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","target":"Ghost"}]}]})",
                {"A", "Holder.target", "no object at 'Ghost'"}},
        BadCase{"wrong_component",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","probe":"A"}]}]})",
                {"Holder.probe", "no Probe on 'A'"}},
        BadCase{
            "nested_list_field",
            R"({"objects":[{"name":"A","components":[{"type":"Holder","slots":[{"count":1},{"count":true}]}]}]})",
            {"Holder.slots[1].count"}},
        BadCase{"unknown_enum",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","mood":"Sleepy"}]}]})",
                {"Holder.mood", "Sleepy"}},
        BadCase{"missing_prefab", R"({"objects":[{"prefab":"NoSuchPrefab","name":"X"}]})", {"NoSuchPrefab"}},
        BadCase{"unknown_object_key", R"({"objects":[{"name":"A","colour":1}]})", {"unknown key 'colour'"}},
        BadCase{"bad_layer", R"({"objects":[{"name":"A","layer":40}]})", {"layer"}},
        // Nodes of the wrong kind where a name or a type is looked up.
        BadCase{
            "root_name_a_number", R"({"objects":[{"name":5}]})", {"objects[0]", "name", "needs a \"name\""}},
        BadCase{"prefab_component_not_an_object",
                R"({"prefabs":{"P":{"name":"P","components":[5]}},
                    "objects":[{"prefab":"P","name":"X","components":[{"type":"Probe"}]}]})",
                {"X", "components[0]", "needs a \"type\""}},
        BadCase{"prefab_child_name_a_number",
                R"({"prefabs":{"P":{"name":"P","children":[{"name":7}]}},
                    "objects":[{"prefab":"P","name":"X","set":{"Arm":{"active":false}}}]})",
                {"no object 'Arm' in prefab 'P'"}},
        BadCase{"prefab_components_not_a_list",
                R"({"prefabs":{"P":{"name":"P","components":{"type":"Probe"}}},
                    "objects":[{"prefab":"P","name":"X","components":[{"type":"Probe"}]}]})",
                {"\"components\" must be a list"}},
        BadCase{"float_past_float_range",
                R"({"objects":[{"name":"A","components":[{"type":"Holder","speed":1e39}]}]})",
                {"A", "Holder.speed", "float range"}},
        BadCase{"prefab_path_escape",
                R"({"objects":[{"prefab":"../../etc/passwd","name":"X"}]})",
                {"bad prefab name"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ss::test
