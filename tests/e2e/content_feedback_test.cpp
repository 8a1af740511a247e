// What a player sees and hears answer their play, on the game's own scene: flips rise as "+5"
// popups with the coin sound while the coin badge counts, a combo gets its callout, a star taken
// bursts into sparks with its chime, a fall shakes the camera and buzzes (only while vibration is
// on), and the settings screen's switches are stored and honoured by the mixer. The music keeps
// playing across a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/PrefManager.h"
#include "game/screens/GameSettings.h"
#include "game/screens/MusicPlayer.h"
#include "game/screens/UIManager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/render/scene/camera_component.h"
#include "platform/render/scene/particle_emitter.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/test_world.h"
#include "support/ui_tap.h"

namespace ss {
namespace {

// Plays the game's scene inside the test process and checks the feedback it gives. Each test loads
// a level through the preferences, acts by taps, pointer events or direct calls, and steps the
// frames itself. The effects are then read back from where they end up: popup texts from the
// canvas, sounds from the audio system's record of plays, the pulse from the camera's field of
// view and buzzes from the device's counter. Those records add up as a test goes on, so a check
// either starts from a cleared record or compares with a count taken earlier.
constexpr int kLongFlipLevel = 7;
// The collect objective of this level asks for three stars, so its panel reads "1 / 3" after the
// first.
constexpr int kStarLevel = 3;
// In canvas units, not pixels: CanvasToScreen converts it for the pointer queue. Press and release
// both use it, so the finger does not move during a hold.
const Vec2 kThumb{540, 1300};

class ContentFeedback : public ::testing::Test {
 protected:
    // Screen size, log level and device state are static and outlive a test, so they are set
    // before any scene loads. The destructor puts the last two back.
    ContentFeedback() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        Device::Reset();
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~ContentFeedback() override {
        Log::SetLevel(LogLevel::Info);
        Device::Reset();
    }
    // The scene number is the same for every level. The level travels through the preferences, so
    // it must be stored before the load, and one frame is run so that the scene has started when
    // the test looks at it.
    void Load(int level) {
        PrefManager::SetLevel(level);
        t.world.LoadScene(0);
        t.RunFrames(1);
    }
    // WhyNotPressable gives "" for a button that can be pressed and a reason otherwise, so a
    // hidden or covered button fails with that reason and not through a tap that goes nowhere.
    void Click(const std::string& path) {
        ASSERT_EQ("", test::WhyNotPressable(t.world, path));
        test::Tap(t, path);
    }
    // Also null when the figure has no hips, so one null check by the caller covers the uses of
    // m_Hips.
    RagdollController* Live() {
        RagdollController* rc = CharacterManager::LivePlayer();
        return rc && rc->m_Hips ? rc : nullptr;
    }
    // Calls done before the first frame and again after each one, so a condition that already
    // holds runs no frame, and one met on the last frame still counts. Callers rely on that single
    // call per frame to sample values. False means that the time ran out.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = Time::RealTime() + seconds;
        while (!done()) {
            if (Time::RealTime() >= end) return false;
            t.RunFrames(1);
        }
        return true;
    }
    // The texts of the popups and callouts up now.
    std::vector<std::string> Popups() {
        std::vector<std::string> out;
        for (Object* o : t.world.Find("Canvas/Popups")->Children())
            if (o->ActiveInHierarchy())
                if (Object* face = o->Find("Face")) out.push_back(face->GetComponent<Text>()->text);
        return out;
    }
    // Counts plays whatever their volume. The settings test needs this to tell a silent sound from
    // one that never started.
    int Played(const std::string& clip) {
        const auto& played = t.world.GetSystem<AudioSystem>().Played();
        return static_cast<int>(
            std::count_if(played.begin(), played.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
    }
    // Searches from the newest play backwards. -1 stands for a clip that was never played and
    // cannot be mistaken for the volume 0 of a muted one.
    float LastVolume(const std::string& clip) {
        const auto& played = t.world.GetSystem<AudioSystem>().Played();
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            if (it->clip == clip) return it->volume;
        return -1;
    }
    test::TestWorld t;
};

TEST_F(ContentFeedback, FlipsRiseAsPopupsWithTheCoinSoundAndAComboGetsItsCallout) {
    Load(kLongFlipLevel);
    Click("Canvas/MainPanel/Play");
    RagdollController* rc = Live();
    ASSERT_NE(nullptr, rc);
    t.RunFor(4.5);
    GameManager& gm = *GameManager::_instance;
    const CameraComponent& view = *MainCamera::_instance->m_MainCamera;
    // Taken before the first hold, as the level that the pulse is measured from and has to return
    // to.
    const float restingFov = view.VerticalFov();
    float widest = restingFov;
    bool popupSeen = false, comboSeen = false;
    // One hold may turn too few flips for a combo, so up to eight are tried, ending once both the
    // popup and the callout have been seen.
    for (int holds = 0; holds < 8 && !(popupSeen && comboSeen); ++holds) {
        // The score before this hold. A "+5" counts only together with a rise above it.
        const int before = static_cast<int>(gm.Score);
        float prevVy = rc->m_Hips->Velocity().y;
        RunUntil(
            [&] {
                const float vy = rc->m_Hips->Velocity().y;
                // The top of a jump is where the speed changes sign: 0.3 on the last frame and
                // -0.1 on this one is an apex, -0.1 followed by -0.3 is not. The height limit
                // leaves out small turns near the ground.
                const bool apex = prevVy > 0 && vy <= 0 && rc->m_Hips->Position().y > 1.0f;
                prevVy = vy;
                return apex;
            },
            5);
        // The press lasts until the Up below, so the figure is held from the top of the jump
        // through the fall.
        Input::QueuePointer(PointerPhase::Down, EventSystem::CanvasToScreen(kThumb));
        RunUntil(
            [&] {
                const std::vector<std::string> up = Popups();
                if (static_cast<int>(gm.Score) > before && std::count(up.begin(), up.end(), "+5") > 0)
                    popupSeen = true;
                if (std::count(up.begin(), up.end(), "DOUBLE!") > 0) comboSeen = true;
                // The pulse passes, so its peak has to be gathered frame by frame during the hold.
                widest = std::max(widest, view.VerticalFov());
                return rc->m_Hips->Position().y <= 0.4f;
            },
            5);
        // Sent even if the wait above timed out, and given a frame of its own, so that the next
        // hold starts from a released pointer.
        Input::QueuePointer(PointerPhase::Up, EventSystem::CanvasToScreen(kThumb));
        t.RunFrames(1);
    }
    ASSERT_GT(gm.Score, 0) << "the holds turned no flip";
    EXPECT_TRUE(popupSeen);
    EXPECT_GE(Played("coin"), 1);
    EXPECT_EQ(std::to_string(PrefManager::GetMoney()),
              t.world.Find("Canvas/GamePanel/CoinBadge/TotalMoneyGame")->GetComponent<Text>()->text);
    EXPECT_TRUE(comboSeen) << "two flips in a hold call out a combo";
    // ... and the view breathes out a little with it, then rests where it was.
    EXPECT_GT(widest, restingFov + 0.5f * MainCamera::_instance->pulseDegrees);
    // With a pulseDegrees of 2, the widest view would have to lie more than 1 and at most 2
    // degrees above rest. The upper limit shows that pulses of several flips do not add up; the
    // 1e-3 is for float rounding.
    EXPECT_LE(widest, restingFov + MainCamera::_instance->pulseDegrees + 1e-3f);
    // Popups fade and go; none outstay their second.
    t.RunFor(1.5);
    RunUntil([&] { return Popups().empty(); }, 3);
    EXPECT_TRUE(Popups().empty());
    // An exact comparison on purpose: the view must come back to the very same value, so that
    // repeated pulses cannot make it drift.
    EXPECT_EQ(restingFov, view.VerticalFov());
}

TEST_F(ContentFeedback, AStarTakenBurstsWhereItWasWithItsChime) {
    Load(kStarLevel);
    Click("Canvas/MainPanel/Play");
    t.RunFor(0.5);
    Level* level = Level::Current();
    ASSERT_NE(nullptr, level);
    // Read before CollectShow, so that the place compared below does not depend on what happens to
    // the star afterwards.
    const Vec3 star = level->m_system.collectGO[0]->GetTransform().Position();
    // The touch itself is the star's business; here the count goes up as the star counts it.
    level->m_system.collectCountRt = 1;
    // Turns the raised count into sound, popup and sparks, so the count has to be set first.
    level->CollectShow();
    t.RunFrames(2);
    EXPECT_EQ(1, Played("star"));
    const std::vector<std::string> up = Popups();
    EXPECT_EQ(1, std::count(up.begin(), up.end(), "+1"));
    bool burst = false;
    // An emitter standing at the right spot is not enough: it must also have live particles. The
    // small distance allows for float rounding.
    for (ParticleEmitter* e : t.world.FindComponents<ParticleEmitter>())
        if (e->GetObject().Name() == "Sparkle" && (e->GetTransform().Position() - star).Length() < 0.01f)
            burst = !e->Particles().empty();
    EXPECT_TRUE(burst) << "sparks where the star was";
    EXPECT_EQ("1 / 3", t.world.Find("Canvas/GamePanel/Objectives/Collect/Count")->GetComponent<Text>()->text);
}

TEST_F(ContentFeedback, AFallShakesTheViewAndBuzzesOnlyWhileVibrationIsOn) {
    for (bool vibration : {true, false}) {
        SCOPED_TRACE(vibration ? "vibration on" : "vibration off");
        test::TestWorld::Reset();
        Device::Reset();
        // Both passes share one world and so one record of plays. Uncleared, the second pass would
        // find "lose" played twice and fail the check for 1.
        t.world.GetSystem<AudioSystem>().ClearPlayed();
        GameSettings::SetVibrationOn(vibration);
        Load(kLongFlipLevel);
        Click("Canvas/MainPanel/Play");
        t.RunFor(1);
        RagdollController* rc = Live();
        ASSERT_NE(nullptr, rc);
        // Counted just before the fall, so that only a buzz caused by the fall makes the
        // difference of one.
        const int buzzes = Device::VibrationCount();
        // Called directly so that the moment of the fall is known and two frames are enough to see
        // its effects.
        CharacterManager::_instance->DieGround();
        t.RunFrames(2);
        EXPECT_TRUE(rc->dead);
        EXPECT_EQ(1, Played("lose"));
        // Checked in both passes, because the switch governs the buzz and not the shake.
        EXPECT_TRUE(MainCamera::_instance->Shaking());
        EXPECT_EQ(vibration ? buzzes + 1 : buzzes, Device::VibrationCount());
    }
}

TEST_F(ContentFeedback, TheSettingsSwitchesAreStoredAndTheMixerHonoursThem) {
    Load(0);
    AudioSystem& audio = t.world.GetSystem<AudioSystem>();
    EXPECT_EQ(1.0f, audio.BusVolume(AudioBus::Effects));
    EXPECT_EQ(1.0f, audio.BusVolume(AudioBus::Music));
    Click("Canvas/MainPanel/SettingsButton");
    ASSERT_TRUE(t.world.Find("Canvas/SettingsScreen/Panel")->ActiveInHierarchy());
    EXPECT_NE("", test::WhyNotPressable(t.world, "Canvas/MainPanel/Play")) << "the screen covers the menu";
    for (const char* row : {"Sound", "Music", "Vibration"}) {
        const std::string path = std::string("Canvas/SettingsScreen/Panel/Card/") + row;
        EXPECT_TRUE(t.world.Find(path + "/On")->ActiveInHierarchy()) << row << " starts on";
        Click(path);
        EXPECT_FALSE(t.world.Find(path + "/On")->ActiveInHierarchy()) << row;
    }
    // The stored flags are reversed: 1 means switched off.
    EXPECT_EQ(1, Prefs::GetInt(GameSettings::kSoundOffKey));
    EXPECT_EQ(1, Prefs::GetInt(GameSettings::kMusicOffKey));
    EXPECT_EQ(1, Prefs::GetInt(GameSettings::kVibrationOffKey));
    EXPECT_EQ(0.0f, audio.BusVolume(AudioBus::Effects));
    EXPECT_EQ(0.0f, audio.BusVolume(AudioBus::Music));
    Click("Canvas/SettingsScreen/Panel/Card/Back");
    EXPECT_FALSE(t.world.Find("Canvas/SettingsScreen/Panel")->ActiveInHierarchy());

    // A new start of the scene reads them back: the switches show off, the mixer stays quiet,
    // and a sound the game starts is silent.
    t.world.LoadScene(0);
    t.RunFrames(1);
    // The mixer must be quiet straight after the load, before the settings screen is opened again.
    EXPECT_EQ(0.0f, audio.BusVolume(AudioBus::Effects));
    Click("Canvas/MainPanel/SettingsButton");
    EXPECT_FALSE(t.world.Find("Canvas/SettingsScreen/Panel/Card/Sound/On")->ActiveInHierarchy());
    Click("Canvas/SettingsScreen/Panel/Card/Back");
    Click("Canvas/MainPanel/Play");
    t.RunFor(3);
    EXPECT_GE(Played("bounce") + Played("bounce_soft"), 1);
    // Takes the volume of "bounce" if it was played and of "bounce_soft" if not. Had neither been
    // played, this would compare -1 with 0 and fail.
    EXPECT_EQ(0.0f, LastVolume("bounce") >= 0 ? LastVolume("bounce") : LastVolume("bounce_soft"));
}

TEST_F(ContentFeedback, TheMusicPlaysOnAcrossReloads) {
    Load(0);
    ASSERT_NE(nullptr, MusicPlayer::_instance);
    // Kept only to compare addresses after the reload; it is not read through, so it would do no
    // harm if the player had been replaced.
    const MusicPlayer* first = MusicPlayer::_instance;
    EXPECT_EQ(1, Played("music"));
    Click("Canvas/MainPanel/Play");
    GameManager::_instance->BackMenu();
    t.RunFrames(2);
    EXPECT_EQ(first, MusicPlayer::_instance);
    EXPECT_EQ(1, Played("music")) << "the tune was not started over";
    // A reload that left a second player beside the first would give 2 here, even if _instance
    // still pointed to the first.
    EXPECT_EQ(1, static_cast<int>(t.world.FindComponents<MusicPlayer>().size()));
}

}  // namespace
}  // namespace ss
