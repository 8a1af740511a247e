// The game's own scene (content/scene0) as a player meets it: it loads, every reference and button
// binding in it points at something real, each screen's buttons can be pressed where they are
// drawn, the roster and the level list hold what the managers expect, and play starts from the
// menu, both in process and through the headless game that scripts/play runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/field/TrambolinGift.h"
#include "game/field/point.h"
#include "game/figure/RagdollController.h"
#include "game/figure/checkScore.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/CharacterMenuValues.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/opponents/RemoteAI.h"
#include "game/screens/UIManager.h"
#include "platform/core/binding.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/desktop/screenshot.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/color.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "support/run_game.h"
#include "support/test_world.h"
#include "support/ui_tap.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- in process

class ContentScene : public ::testing::Test {
 protected:
    ContentScene() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~ContentScene() override { Log::SetLevel(LogLevel::Info); }

    void Load() {
        t.world.LoadScene(0);
        t.RunFrames(1);
    }
    Object* At(const std::string& path) {
        Object* o = t.world.Find(path);
        EXPECT_NE(nullptr, o) << path;
        return o;
    }
    bool Showing(const std::string& path) {
        Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // The press lands on this object where it is drawn: shown, inside the canvas, not covered.
    void ExpectPressable(const std::string& path) {
        ASSERT_EQ("", test::WhyNotPressable(t.world, path));
        const Rect r = RectTransform::CanvasRectOf(*t.world.Find(path));
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 1080 && r.y + r.height <= 1920)
            << path << " reaches outside the canvas";
    }
    void Click(const std::string& path) {
        ExpectPressable(path);
        test::Tap(t, path);
    }

    test::TestWorld t;
};

void Visit(const Object& o, const std::function<void(const Object&)>& f) {
    f(o);
    for (const Object* c : o.Children()) Visit(*c, f);
}

// Where a saved field value holds an empty reference ("" for the field itself).
void NullsIn(const json& v, const std::string& at, std::vector<std::string>& out) {
    if (v.is_null())
        out.push_back(at);
    else if (v.is_array())
        for (size_t i = 0; i < v.size(); ++i) NullsIn(v[i], at + "[" + std::to_string(i) + "]", out);
    else if (v.is_object())
        for (auto& [k, x] : v.items())
            if (k != "arg") NullsIn(x, at + "." + k, out);
}

void CheckBindings(const std::vector<Binding>& list, const std::string& where,
                   std::vector<std::string>& bad) {
    for (const Binding& b : list) {
        if (!b.target) {
            bad.push_back(where + ": no target");
            continue;
        }
        const ClassInfo* wanted = b.component.empty() ? nullptr : Registry::Find(b.component);
        bool found = false;
        for (const auto& c : b.target->Components()) {
            const ClassInfo* info = c->Class();
            if (info && (!wanted || info->IsA(*wanted)) && info->FindOperation(b.operation)) found = true;
        }
        if (!found)
            bad.push_back(where + ": " + b.target->Path() + " has no " + b.component + "." + b.operation);
    }
}

TEST_F(ContentScene, EveryReferenceAndBindingPointsAtSomethingReal) {
    ASSERT_NO_THROW(Load());
    // Fields the screen manager keeps for a scene without using them, and the live figure,
    // which exists only in play.
    const std::set<std::string> mayBeEmpty = {
        "UIManager.ConnectionCheck", "UIManager.VSScreen", "UIManager.TutMoveSkin", "UIManager.TutMovePose",
        "UIManager.jumpingBar", "UIManager.rotatingBar", "UIManager.buyButton",
        "CharacterManager.m_TempCharacter",
        // Community status panels whose request shows no status text, and the two community
        // scripts that take no remember-me toggle here.
        "bl_admin_mesaji.Description", "bl_ekle.Description", "bl_kabul.Description", "bl_red.Description",
        "bl_kayit.Description", "bl_botkontrol.Description", "bl_hava_login.Description",
        "giris_mesaji.mToggle", "admin_gelen_mesaj.mToggle"};
    std::vector<std::string> empty, bad;
    int components = 0;
    for (const Object* root : t.world.Roots())
        Visit(*root, [&](const Object& o) {
            for (const auto& c : o.Components()) {
                ++components;
                const ClassInfo* info = Registry::Of(*c);
                if (!info || info->name == "Level") continue;  // the levels are checked by objective below
                info->ForEachField([&](const FieldInfo& f) {
                    json v;
                    f.type->Save(f.access(c.get()), v);
                    std::vector<std::string> nulls;
                    NullsIn(v, "", nulls);
                    for (const std::string& n : nulls)
                        if (!mayBeEmpty.count(info->name + "." + f.name + n))
                            empty.push_back(o.Path() + "#" + info->name + "." + f.name + n);
                });
                const std::string where = o.Path();
                if (auto* b = dynamic_cast<const Button*>(c.get())) CheckBindings(b->onClick, where, bad);
                if (auto* f = dynamic_cast<const InputField*>(c.get())) {
                    CheckBindings(f->onEndEdit, where, bad);
                    CheckBindings(f->onValueChanged, where, bad);
                }
                if (auto* g = dynamic_cast<const Toggle*>(c.get()))
                    CheckBindings(g->onValueChanged, where, bad);
            }
        });
    EXPECT_GT(components, 500);
    EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

TEST_F(ContentScene, LevelsGiveEveryObjectiveItsObjectsAndTexts) {
    Load();
    LevelManager* levels = LevelManager::_instance;
    ASSERT_NE(nullptr, levels);
    ASSERT_EQ(levels->m_Levels.size(), 25u) << "five stages of five";
    std::map<std::string, int> kinds;
    int twoGoals = 0;
    for (size_t index = 0; index < levels->m_Levels.size(); ++index) {
        Object* root = levels->m_Levels[index];
        ASSERT_NE(nullptr, root);
        const Level* level = root->GetComponent<Level>();
        ASSERT_NE(nullptr, level) << root->Path();
        const Level::M_System& m = level->m_system;
        const std::string at = root->Path();
        if (m.flip || m.comboflip) {
            ++kinds[m.flip ? "flip" : "comboflip"];
            EXPECT_NE(nullptr, m.flipCountText) << at;
            EXPECT_NE(nullptr, m.flipCountTextRT) << at;
        }
        if (m.collect) {
            ++kinds["collect"];
            for (Object* star : m.collectGO) {
                ASSERT_NE(nullptr, star) << at;
                EXPECT_NE(nullptr, star->GetComponent<point>()) << star->Path();
                const Collider* trigger = star->GetComponent<Collider>();
                EXPECT_TRUE(trigger && trigger->isTrigger) << star->Path();
                EXPECT_FALSE(star->Children().empty()) << star->Path() << " has no star to switch off";
            }
        }
        if (m.motion) {
            ++kinds["motion"];
            for (Object* spot : m.motionGO) {
                ASSERT_NE(nullptr, spot) << at;
                // The anchor first, then the volume that holds the hips at it.
                ASSERT_GE(spot->Children().size(), 2u) << spot->Path();
                EXPECT_NE(nullptr, spot->Children()[1]->GetComponent<checkScore>()) << spot->Path();
            }
        }
        if (m.jump) ++kinds["jump"];
        if (m.highest) ++kinds["highest"];
        const int goals = m.flip + m.comboflip + m.collect + m.motion + m.jump + m.highest;
        // Two goals at once are a race: a goal and the clock. (Two goals without one would show
        // a card the single bar ignores.)
        if (goals + m.bonus >= 2) {
            ++twoGoals;
            EXPECT_TRUE(m.bonus && goals == 1) << at << ": two goals without a clock";
        }
        if (m.bonus) {
            ++kinds["bonus"];
            // A plain round shows its scenery; a race shows the objects of its goal instead.
            if (goals == 0) {
                EXPECT_NE(nullptr, m.bonusGO) << at;
            }
        }
        // A boss race closes every stage: shared points to take one after another and the
        // opponent figure among what the level shows.
        EXPECT_EQ(index % 5 == 4, m.boss) << at;
        if (m.boss) {
            ++kinds["boss"];
            EXPECT_GT(m.bossTime, 0) << at;
            EXPECT_GE(m.collectGO.size(), 6u) << at;
            for (Object* p : m.collectGO) {
                ASSERT_NE(nullptr, p) << at;
                EXPECT_NE(nullptr, p->GetComponent<point>()) << p->Path();
            }
            EXPECT_NE(m.bossGO.end(), std::find(m.bossGO.begin(), m.bossGO.end(), t.world.Find("Opponent")))
                << at;
        }
        // Everything a level shows lies within the figure's plane, over the trampoline.
        Visit(*root, [&](const Object& o) {
            if (!o.GetComponent<Collider>()) return;
            const Vec3 p = o.GetTransform().Position();
            EXPECT_NEAR(p.x, 0.0f, 0.01f) << o.Path();
            EXPECT_LT(std::abs(p.z), 4.0f) << o.Path();
        });
    }
    for (const char* kind : {"flip", "comboflip", "collect", "motion", "bonus", "boss"})
        EXPECT_GE(kinds[kind], 2) << kind;
    EXPECT_GE(kinds["jump"], 1);
    EXPECT_GE(kinds["highest"], 1);
    EXPECT_GE(twoGoals, 2) << "races against the clock";
}

// The recorded opponent: a ragdoll of its own on layer 11 whose parts are triggers, so it never
// meets the player's figure or the bed, its hips placed rather than pushed, and its playback on the boss
// card, off until a boss level, with the name in a holder of its own (hiding it must not hide the card).
TEST_F(ContentScene, TheOpponentIsARagdollOfItsOwnOnLayerEleven) {
    Load();
    Object* opponent = t.world.Find("Opponent");
    ASSERT_NE(nullptr, opponent);
    EXPECT_FALSE(opponent->ActiveSelf()) << "shown by the boss levels only";
    const RagdollController* rc = opponent->GetComponent<RagdollController>();
    ASSERT_NE(nullptr, rc);
    EXPECT_TRUE(rc->isAI);
    ASSERT_NE(nullptr, rc->m_Hips);
    EXPECT_TRUE(rc->m_Hips->isKinematic);
    int parts = 0;
    Visit(rc->m_Hips->GetObject(), [&](const Object& o) {
        const Collider* c = o.GetComponent<Collider>();
        if (!c) return;
        ++parts;
        EXPECT_EQ(11, o.Layer()) << o.Path();
        // A ghost: it pushes nothing and nothing pushes it, yet it takes the points it passes.
        EXPECT_TRUE(c->isTrigger) << o.Path();
    });
    EXPECT_GE(parts, 11);

    UIManager* ui = UIManager::_instance;
    ASSERT_NE(nullptr, ui);
    ASSERT_GE(ui->panels.size(), 6u);
    const RemoteAI* ai = ui->panels[5]->GetComponent<RemoteAI>();
    ASSERT_NE(nullptr, ai);
    EXPECT_FALSE(ai->Enabled());
    EXPECT_EQ(rc, ai->testRagdoll);
    ASSERT_NE(nullptr, ui->EnemyName);
    EXPECT_NE(ui->panels[5], &ui->EnemyName->GetTransform().Parent()->GetObject());
    EXPECT_TRUE(std::filesystem::exists(SS_SOURCE_DIR "/content/" + ai->fallbackFile));
}

TEST_F(ContentScene, RosterFiguresAreDistinctRagdollsOnThePlayerLayer) {
    Load();
    CharacterManager* roster = CharacterManager::_instance;
    ASSERT_NE(nullptr, roster);
    ASSERT_GE(roster->m_Characters.size(), 4u);
    std::set<std::string> looks;
    for (Object* figure : roster->m_Characters) {
        ASSERT_NE(nullptr, figure);
        const RagdollController* rc = figure->GetComponent<RagdollController>();
        ASSERT_NE(nullptr, rc) << figure->Name();
        EXPECT_NE(nullptr, figure->GetComponent<CharacterMenuValues>()) << figure->Name();
        ASSERT_NE(nullptr, rc->m_Hips) << figure->Name();
        EXPECT_NE(nullptr, rc->testCube) << figure->Name();
        int parts = 0;
        std::string look;
        Visit(rc->m_Hips->GetObject(), [&](const Object& o) {
            if (o.GetComponent<Collider>()) {
                ++parts;
                EXPECT_EQ(8, o.Layer()) << o.Path();
            }
            if (const MeshRenderer* m = o.GetComponent<MeshRenderer>())
                look += std::to_string(static_cast<int>(m->mesh)) + "/" + std::to_string(m->color.r) + "," +
                        std::to_string(m->color.g) + "," + std::to_string(m->color.b) + " ";
        });
        EXPECT_GE(parts, 11) << figure->Name() << ": hips and ten body parts";
        EXPECT_TRUE(looks.insert(look).second) << figure->Name() << " looks like another character";
    }
}

TEST_F(ContentScene, TheMenuIsTheFirstScreenAndItsButtonsCanBePressed) {
    Load();
    ASSERT_NE(nullptr, UIManager::_instance);
    EXPECT_EQ("menu", UIManager::_instance->ShowingScreen());
    EXPECT_EQ(2000, PrefManager::GetMoney());
    EXPECT_EQ("2000", UIManager::_instance->totalMoneyMenu->text);
    EXPECT_EQ("1", UIManager::_instance->totalLevel->text);
    EXPECT_EQ(6u, UIManager::_instance->jumpVerVal.size());
    EXPECT_EQ(6u, UIManager::_instance->spinVerVal.size());
    EXPECT_EQ(7u, UIManager::_instance->panels.size());
    ASSERT_GE(TrambolinGift::_instance ? TrambolinGift::_instance->trambolinsReal.size() : 0u, 3u);
    for (const char* path :
         {"Canvas/MainPanel/Play", "Canvas/MainPanel/Left", "Canvas/MainPanel/Right",
          "Canvas/MainPanel/NameField", "Canvas/MainPanel/SkinButton", "Canvas/MainPanel/PoseButton",
          "Canvas/MainPanel/JumpCard/Buy", "Canvas/MainPanel/SpinCard/Buy"})
        ExpectPressable(path);

    // The skin and pose screens open over the menu, show their grids (nine skins; eight poses,
    // the plain flip first), select the entry tapped, and close back to the menu.
    const struct {
        const char* shop;
        size_t entries;
        const char* selectedKey;
    } shops[] = {{"Skin", 9, "skinselected"}, {"Pose", 8, "Poseselected"}};
    for (const auto& c : shops) {
        const std::string shop = c.shop, grid = "Canvas/" + shop + "Panel/Grid/";
        Click("Canvas/MainPanel/" + shop + "Button");
        EXPECT_TRUE(Showing("Canvas/" + shop + "Panel")) << shop;
        ASSERT_NE(nullptr, t.world.Find(grid)) << shop;
        EXPECT_EQ(c.entries, t.world.Find("Canvas/" + shop + "Panel/Grid")->Children().size()) << shop;
        EXPECT_TRUE(Showing(grid + shop + "0/Selected")) << shop;
        Click(grid + shop + "2/Content");
        EXPECT_EQ(2, Prefs::GetInt(c.selectedKey)) << shop;
        EXPECT_TRUE(Showing(grid + shop + "2/Selected")) << shop;
        EXPECT_FALSE(Showing(grid + shop + "0/Selected")) << shop;
        Click("Canvas/" + shop + "Panel/Back");
        EXPECT_EQ("menu", UIManager::_instance->ShowingScreen()) << shop;
    }
    // A pose's watch badge requests its video and takes the pose at once.
    Click("Canvas/MainPanel/PoseButton");
    Click("Canvas/PosePanel/Grid/Pose5/Content/Watch");
    EXPECT_EQ(5, Prefs::GetInt("Poseselected"));
    EXPECT_FALSE(Showing("Canvas/PosePanel/Grid/Pose5/Content/Watch"));
    Click("Canvas/PosePanel/Back");

    // Browsing onto a character nobody has unlocked shows the locked overlay over it.
    Click("Canvas/MainPanel/Right");
    EXPECT_TRUE(Showing("Canvas/LockedScreen"));
    ExpectPressable("Canvas/MainPanel/Left");
}

TEST_F(ContentScene, PlayStartsTheTutorialOnTheTrampolineAndEveryEndScreenCanBeUsed) {
    Load();
    Click("Canvas/MainPanel/Play");
    EXPECT_EQ("game", UIManager::_instance->ShowingScreen());
    EXPECT_TRUE(Showing("LevelManager/Level00"));
    EXPECT_TRUE(Showing("Trambolins/Trambolin0"));
    EXPECT_FALSE(Showing("MenuScenery"));
    EXPECT_TRUE(Showing("Canvas/GamePanel/TutLeftRight"));
    for (const char* path : {"Canvas/GamePanel/Pause", "Canvas/GamePanel/PoseOpen"}) ExpectPressable(path);
    // One pause button: it stops the game under an overlay that covers the HUD and offers the
    // way back, a restart and the menu; Resume carries on where play stopped.
    Click("Canvas/GamePanel/Pause");
    EXPECT_TRUE(Showing("Canvas/PauseScreen/Overlay"));
    EXPECT_EQ(0.0f, Time::TimeScale());
    for (const char* path :
         {"Canvas/PauseScreen/Overlay/Card/Resume", "Canvas/PauseScreen/Overlay/Card/Restart",
          "Canvas/PauseScreen/Overlay/Card/Menu"})
        ExpectPressable(path);
    EXPECT_NE("", test::WhyNotPressable(t.world, "Canvas/GamePanel/Pause")) << "the overlay covers the HUD";
    Click("Canvas/PauseScreen/Overlay/Card/Resume");
    EXPECT_FALSE(Showing("Canvas/PauseScreen/Overlay"));
    EXPECT_EQ(1.0f, Time::TimeScale());
    Object* live = CharacterManager::_instance->m_TempCharacter;
    ASSERT_NE(nullptr, live);
    RagdollController* rc = live->GetComponent<RagdollController>();
    ASSERT_TRUE(rc && rc->m_Hips);
    EXPECT_TRUE(rc->IsActiveAndEnabled());

    // Left alone, the figure falls onto the bed and stays on it: above the net, between its ends.
    t.RunFor(3);
    const Vec3 hips = rc->m_Hips->Position();
    EXPECT_GT(hips.y, -0.6f);
    EXPECT_LT(std::abs(hips.z), 4.0f);
    EXPECT_FALSE(rc->dead);
    // Flips turn about the hips' own forward axis, which the spawn lays along world x.
    const Vec3 forward = rc->m_Hips->Rotation() * Vec3{0, 0, 1};
    EXPECT_NEAR(std::abs(forward.x), 1.0f, 1e-2f);

    // The gift buttons the level offers later sit clear of the HUD.
    UIManager& ui = *UIManager::_instance;
    ui.watchCave->SetActive(true);
    ui.watchJump->SetActive(true);
    ExpectPressable("Canvas/GamePanel/WatchCave");
    ExpectPressable("Canvas/GamePanel/WatchJump");

    // The won level's panel, with its five-fold button once it has been revealed, over the HUD.
    ui.FinalPanelShow();
    t.RunFor(2.2);
    for (const char* path : {"Canvas/FinalPanel/Card/X5", "Canvas/FinalPanel/Card/Next"})
        ExpectPressable(path);
    EXPECT_EQ("200", ui.finalMoney->text);
    // "LEVEL 1": the right-aligned caption ends a space's width before the number starts.
    const Rect caption = RectTransform::CanvasRectOf(*At("Canvas/FinalPanel/Card/Ribbon/Caption"));
    const Rect number = RectTransform::CanvasRectOf(*At("Canvas/FinalPanel/Card/Ribbon/LevelFirstX"));
    const Text& captionText = *At("Canvas/FinalPanel/Card/Ribbon/Caption")->GetComponent<Text>();
    EXPECT_GE(number.x - (caption.x + caption.width), 0.25f * static_cast<float>(captionText.fontSize));

    // The gift trampoline offer comes up over it on the fourth level of a stage.
    PrefManager::SetLevel(3);
    ui.FinalPanelShow();
    t.RunFrames(1);
    EXPECT_TRUE(Showing("Canvas/GiftPanel"));
    ExpectPressable("Canvas/GiftPanel/Card/Watch");
    EXPECT_EQ("00:15", ui.GiftCounter->text);

    // The lost panel over the menu a death brings back.
    ui.giftPanel->SetActive(false);
    ui.finalPanel->SetActive(false);
    ui.lostPanel->SetActive(true);
    ui.FinishPanel();
    t.RunFor(1.3);
    EXPECT_TRUE(Showing("Canvas/LostPanel/Card/ScoreWell/FinishScore"));
    for (const char* path : {"Canvas/LostPanel/Card/Restart", "Canvas/LostPanel/Card/Menu"})
        ExpectPressable(path);
}

// The gift trampoline offer keeps its countdown, and after a moment a "No thanks" ends it as the
// countdown's end would: the offer goes, play's panel is back and the countdown stops.
TEST_F(ContentScene, TheGiftOfferCanBeDeclinedAfterAMoment) {
    Load();
    Click("Canvas/MainPanel/Play");
    UIManager& ui = *UIManager::_instance;
    PrefManager::SetLevel(3);
    ui.FinalPanelShow();
    t.RunFrames(1);
    ASSERT_TRUE(Showing("Canvas/GiftPanel"));
    EXPECT_FALSE(Showing("Canvas/GiftPanel/Card/NoThanks"));
    t.RunFor(2.6);
    EXPECT_TRUE(Showing("Canvas/GiftPanel"));
    EXPECT_EQ("00:13", ui.GiftCounter->text);
    Click("Canvas/GiftPanel/Card/NoThanks");
    EXPECT_FALSE(Showing("Canvas/GiftPanel"));
    EXPECT_TRUE(Showing("Canvas/GamePanel"));
    EXPECT_EQ(1.0f, Time::TimeScale());
    t.RunFor(2);
    EXPECT_EQ("00:13", ui.GiftCounter->text) << "the countdown ended with the offer";
}

// ---------------------------------------------------------------- the game executable

using test::GameRun;

GameRun RunGame(const std::string& args) { return test::RunGame(args, test::Stderr::Drop); }

class ContentGame : public ::testing::Test {
 protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ss_content_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string DataDir() const { return " --data-dir " + Path("data"); }
    fs::path dir_;
};

TEST_F(ContentGame, AClickOnPlayLandsInPlay) {
    std::ofstream(Path("play.txt")) << "0.5 click Canvas/MainPanel/Play\n";
    const GameRun r =
        RunGame("--headless --seconds 2" + DataDir() + " --input " + Path("play.txt") + " --report -");
    ASSERT_EQ(0, r.status) << r.out;
    const json report = json::parse(r.out);
    EXPECT_EQ("game", report["game"]["screen"]["showing"]);
    EXPECT_EQ(false, report["game"]["screen"]["locked"]);
    const json& flow = report["game"]["flow"];
    EXPECT_EQ(0, flow["level"]);
    EXPECT_EQ(false, flow["win"]);
    EXPECT_EQ(false, flow["resGame"]);
    EXPECT_EQ(1.0, flow["timeScale"]);
    EXPECT_EQ(true, report["ui"]["Canvas/GamePanel"]["active"]);
    EXPECT_EQ(false, report["ui"]["Canvas/MainPanel"]["active"]);
    EXPECT_EQ(1, report["scene_loads"]);
}

// A scripted headless session on the real content, as a tester would run one.
TEST_F(ContentGame, TheAutoplaySessionPlaysHeadless) {
    const GameRun r = RunGame(
        "--headless --seconds 20 --input " SS_SOURCE_DIR "/content/autoplay.txt --report -" + DataDir());
    ASSERT_EQ(0, r.status) << r.out;
    const json report = json::parse(r.out);
    EXPECT_EQ(1200, report["frames"]);
    EXPECT_NE("menu", report["game"]["screen"]["showing"]) << "the session never left the menu";
    EXPECT_TRUE(report["game"]["figure"].is_object()) << "no figure was spawned";
}

// ---------------------------------------------------------------- what the window shows

float Distance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int Count(const Screenshot& shot, int x0, int y0, int x1, int y1, Color colour, float tolerance = 0.08f) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Distance(shot.Pixel(x, y), colour) <= tolerance;
    return n;
}

TEST_F(ContentGame, TheWindowShowsTheMenuThenThePlayHud) {
    const Color yellow{1.0f, 0.925f, 0.153f}, green{0.0f, 0.894f, 0.212f}, blue{0.161f, 0.678f, 1.0f};
    std::ofstream(Path("play.txt")) << "0.5 click Canvas/MainPanel/Play\n";
    struct Shot {
        std::string name, input;
    };
    std::map<std::string, Screenshot> shots;
    for (const Shot& s : {Shot{"menu", ""}, Shot{"game", " --input " + Path("play.txt")}}) {
        const std::string png = Path(s.name + ".png");
        const GameRun r =
            RunGame("--mute --window 270x480" + DataDir() + s.input + " --screenshot " + png + " --at 1.2");
        ASSERT_EQ(0, r.status) << s.name << "\n" << r.out;
        shots.emplace(s.name, Screenshot::LoadPng(png));
    }
    const Screenshot& menu = shots.at("menu");
    const Screenshot& game = shots.at("game");
    // Menu: the yellow title across the top, the big green play button across the bottom.
    EXPECT_GT(Count(menu, 20, 50, 250, 90, yellow), 400);
    EXPECT_GT(Count(menu, 60, 415, 210, 460, green), 2500);
    // Play: the title and the play button are gone; the round blue pause button sits top left
    // and the pose button bottom left.
    EXPECT_LT(Count(game, 20, 50, 250, 90, yellow), 100);
    EXPECT_LT(Count(game, 60, 415, 210, 460, green), 300);
    EXPECT_GT(Count(game, 10, 10, 38, 38, blue), 300);
    EXPECT_GT(Count(game, 12, 420, 55, 465, blue), 600);
}

}  // namespace
}  // namespace ss
