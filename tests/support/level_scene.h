#pragma once
// A small play scene for the level objectives and the play-field pieces: the screen manager with
// its HUD, the flow controller, a level sequence of one level, and a roster whose live figure
// ("Figure", hips on layer 8, kinematic and weightless) is set directly, so a test places the
// hips where it wants them. "Confetti" comes on when the sequence is told the level is complete. The level's
// m_system and extra level children come from the test.
#include <gtest/gtest.h>

#include <string>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {

struct LevelSceneParts {
    std::string system = "{}";       // the level's m_system
    std::string levelExtra;          // more fields of the Level component, each with a leading ','
    std::string levelChildren;       // children of the level root, each with a leading ','
    std::string objects;             // more scene roots, each with a leading ','
    bool controllerEnabled = false;  // the stand-in figure's controller
    std::string bossPanel;           // more components of HUD panel 5, each with a leading ','
};

inline std::string LevelSceneJson(const LevelSceneParts& p) {
    auto label = [](const char* name) {
        return std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
    };
    auto image = [](const char* name, bool active = true) {
        return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "components": [{"type": "RectTransform"}, {"type": "Image"}]})";
    };
    return R"({
  "executionOrder": ["UIManager", "LevelManager", "CharacterManager", "GameManager"],
  "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "UIManager", "m_GameManager": "Flow#GameManager",
       "bar": "Canvas/Bar#Image",
       "panels": ["Canvas/P0", "Canvas/P1", "Canvas/P2", "Canvas/P3", "Canvas/P4", "Canvas/P5", "Canvas/P6"],
       "flipNameText": "Canvas/FlipName#Text", "jumpHighMeter": "Canvas/HighMeter#Text",
       "JumpYourMeter": "Canvas/YourMeter#Text", "jumpCountText": "Canvas/JumpGoal#Text",
       "jumpCountTextRT": "Canvas/JumpCount#Text", "highGoal": "Canvas/HighGoal#Image",
       "yourHigh": "Canvas/YourHigh#Image", "m_BonusTimerText": "Canvas/BonusTimer#Text",
       "bonusTimerIm": "Canvas/BonusTimerIm#Image", "m_BossTimerText": "Canvas/BossTimer#Text",
       "ScoreMe": "Canvas/ScoreMe#Text", "ScoreEnemy": "Canvas/ScoreEnemy#Text",
       "EnemyName": "Canvas/P5/Matched/EnemyName#Text",
       "PoseOpen": "Canvas/PoseOpen#Image", "watchJump": "Canvas/WatchJump", "watchCave": "Canvas/WatchCave",
       "photo": "Canvas/PhotoFrame/Photo", "screenFlash": "Canvas/ScreenFlash#Image",
       "lostPanel": "Canvas/Lost"}],
     "children": [
      {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "fillAmount": 0}]},
      {"name": "P0", "active": false}, {"name": "P1", "active": false}, {"name": "P2", "active": false},
      {"name": "P3", "active": false}, {"name": "P4", "active": false},
      {"name": "P5", "active": false, "components": [{"type": "RectTransform"})" +
           p.bossPanel + R"(],
       "children": [{"name": "Matched", "components": [{"type": "RectTransform"}], "children": [
         {"name": "EnemyName", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
      {"name": "P6", "active": false},
      )" + label("FlipName") +
           "," + label("HighMeter") + "," + label("YourMeter") + "," + label("JumpGoal") + "," +
           label("JumpCount") + "," + label("BonusTimer") + "," + label("BossTimer") + "," +
           label("ScoreMe") + "," + label("ScoreEnemy") + "," + label("FlipGoal") + "," +
           R"({"name": "FlipCount", "components": [{"type": "RectTransform"}, {"type": "Text"},
          {"type": "Tween", "kind": "Scale", "from": [1, 1, 1], "to": [2, 2, 2], "duration": 1}]},
      )" + image("HighGoal") +
           "," + image("YourHigh") + "," + image("BonusTimerIm") + "," + image("PoseOpen", false) + "," +
           image("ScreenFlash", false) + R"(,
      {"name": "WatchJump", "active": false}, {"name": "WatchCave", "active": false},
      {"name": "Lost", "active": false},
      {"name": "PhotoFrame", "active": false, "children": [{"name": "Photo", "active": false}]}]},
    {"name": "Levels", "components": [{"type": "LevelManager", "m_Levels": ["Levels/Level0"],
        "m_Trambolins": ["Levels/T0"]}],
     "children": [
      {"name": "T0"},
      {"name": "Level0", "components": [{"type": "Level", "m_system": )" +
           p.system + p.levelExtra + R"(}],
       "children": [{"name": "Marker"})" +
           p.levelChildren + R"(]}]},
    {"name": "Characters", "components": [{"type": "CharacterManager", "m_Characters": ["Characters/Parked"],
        "m_TempCharacter": "Figure"}],
     "children": [{"name": "Parked"}]},
    {"name": "Figure", "components": [{"type": "RagdollController", "enabled": )" +
           (p.controllerEnabled ? "true" : "false") + R"(, "m_Hips": "Figure/Hips#RigidBody"}],
     "children": [{"name": "Hips", "layer": 8, "position": [0, 3, 0], "components": [
        {"type": "RigidBody", "mass": 3, "isKinematic": true, "useGravity": false},
        {"type": "SphereCollider", "radius": 0.2}]}]},
    {"name": "Flow", "components": [{"type": "GameManager", "m_LevelManager": "Levels#LevelManager",
        "m_CharacterManager": "Characters#CharacterManager", "m_UIManager": "Canvas#UIManager", "finalConfetti": "Confetti"}]},
    {"name": "Confetti", "active": false})" +
           p.objects + R"(
  ]})";
}

// One scene of this kind with its handles; a table test makes one per case.
class LevelHarness {
 public:
    LevelHarness() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
    }
    ~LevelHarness() { Log::SetLevel(LogLevel::Info); }
    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    // Loads the scene and runs one frame; the level stays hidden until Start().
    void Load(const LevelSceneParts& parts) {
        t.world.LoadSceneJson(LevelSceneJson(parts));
        t.RunFrames(1);
        level = t.world.Find("Levels/Level0")->GetComponent<Level>();
        gm = GameManager::_instance;
        ui = UIManager::_instance;
        rc = t.world.Find("Figure")->GetComponent<RagdollController>();
        hips = rc->m_Hips;
    }
    // Shows the level as play does; its start runs in the next frame.
    void Start() { LevelManager::_instance->Active(); }

    void SetHipsY(float y) { hips->SetPosition(Vec3{0, y, 0}); }
    bool On(const std::string& path) {
        Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        Object* o = t.world.Find(path);
        Text* text = o ? o->GetComponent<Text>() : nullptr;
        return text ? text->text : "<no text at " + path + ">";
    }
    float Bar() const { return ui->bar->FillAmount(); }

    TestWorld t;
    Level* level = nullptr;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    RagdollController* rc = nullptr;
    RigidBody* hips = nullptr;
};

class LevelScene : public ::testing::Test, public LevelHarness {};

}  // namespace ss::test
