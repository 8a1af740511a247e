// Sound sources without a device: what starts, what is remembered, how long it lasts and what
// stops it.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "audio_fixture.h"
#include "platform/audio/wav_file.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/scene_data_error.h"

namespace ss::test {
namespace {

namespace fs = std::filesystem;

using AudioSourceTest = AudioFixture;

// Plays sounds with no device open, so the checks rest on what the audio system keeps: the list of
// started sounds, the count of those still playing and the state of each source. The helper here
// reads a clip's length straight from its shipped file, giving the timing test a measure apart
// from the system's own; a file that fails to load is reported and counts as zero seconds. Some
// tables call Fresh between cases, after which pointers into the former world must not be used.
// Tests that need odd files point the content root at a temporary folder named after the process.
double FileSeconds(const std::string& clip) {
    std::string error;
    auto wav = WavFile::Load(SS_SOURCE_DIR "/content/sounds/" + clip + ".wav", error);
    EXPECT_TRUE(wav) << error;
    return wav ? wav->Seconds() : 0;
}

TEST_F(AudioSourceTest, EveryWayOfStartingASoundIsRememberedWithClipPathAndGameTime) {
    enum class How { Play, PlayLoop, OneShot, OnEnable };
    const struct {
        How how;
        const char* clip;
        bool loop;
        bool sourcePlaying;  // one-shots do not make the source itself play
        float volume;
        // The volume as it is logged, held to the range 0 to 1: 2.0 becomes 1.0, -1.0 becomes 0,
        // and a value that is not a number also becomes 0. A silent sound is still started and
        // remembered.
        float mixed;
    } cases[] = {
        {How::Play, "bounce", false, true, 0.4f, 0.4f},
        {How::PlayLoop, "whoosh", true, true, 2.0f, 1.0f},
        {How::OneShot, "coin", false, false, -1.0f, 0.0f},
        {How::OnEnable, "win", false, true, std::nanf(""), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Fresh();
        // Half speed, so game time and real time differ by the time the sound starts.
        Time::SetTimeScale(0.5f);
        // Thirty frames of 1/60 second make 0.5 real seconds, which is 0.25 game seconds at half
        // speed.
        tw->RunFrames(30);
        Object& level = W().CreateObject("Level");
        Object& pad = W().CreateObject("Pad", &level);
        // The object is switched off before the source is added, so the clip and playOnEnable can
        // be set first. Switching it on later is then the moment of enabling that starts the
        // sound.
        if (c.how == How::OnEnable) pad.SetActive(false);
        auto* source = pad.AddComponent<AudioSource>();
        source->volume = c.volume;
        switch (c.how) {
            case How::Play:
                source->clip = c.clip;
                source->Play();
                break;
            case How::PlayLoop:
                source->clip = c.clip;
                source->loop = true;
                source->Play();
                break;
            case How::OneShot:
                source->PlayOneShot(c.clip);
                break;
            case How::OnEnable:
                source->clip = c.clip;
                source->playOnEnable = true;
                pad.SetActive(true);
                break;
        }
        const auto& played = W().GetSystem<AudioSystem>().Played();
        ASSERT_EQ(1u, played.size());
        EXPECT_EQ(c.clip, played[0].clip);
        EXPECT_EQ("Level/Pad", played[0].path);
        EXPECT_NEAR(0.25, played[0].time, 1e-6) << "game seconds, not real ones";
        EXPECT_EQ(c.loop, played[0].loop);
        EXPECT_FLOAT_EQ(c.mixed, played[0].volume);
        EXPECT_EQ(c.sourcePlaying, source->IsPlaying());
        // The count covers one-shots too, so it is 1 even where the source itself does not report
        // playing.
        EXPECT_EQ(1, W().GetSystem<AudioSystem>().PlayingCount());
    }
}

TEST_F(AudioSourceTest, ASoundLastsTheLengthOfItsClipInRealTime) {
    const struct {
        const char* clip;
        bool loop;
        // A scale of 0 stops game time, yet the sound must still end after its real length, and a
        // loop must still go on.
        float timeScale;
    } cases[] = {
        {"tick", false, 1}, {"coin", false, 1}, {"lose", false, 0}, {"bounce", true, 1}, {"pose", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + (c.loop ? " looping" : "") + " at scale " +
                     std::to_string(c.timeScale));
        Fresh();
        Time::SetTimeScale(c.timeScale);
        auto* source = W().CreateObject("Pad").AddComponent<AudioSource>();
        source->clip = c.clip;
        source->loop = c.loop;
        source->Play();
        const double length = FileSeconds(c.clip);
        // The run below lasts the length less 0.02, so a shorter clip would give it no time at
        // all. This also stops the test when the file could not be read and the length is 0.
        ASSERT_GT(length, 0.02);
        EXPECT_NEAR(length, W().GetSystem<AudioSystem>().ClipSeconds(c.clip), 1e-9);
        tw->RunFor(length - 0.02, 0.005);
        EXPECT_TRUE(source->IsPlaying());
        // The sound is checked 0.02 seconds before its end and then 0.01 seconds after it. The
        // steps of 0.005 are finer than either margin, so the end falls clearly between the two
        // checks.
        tw->RunFor(0.03, 0.005);
        EXPECT_EQ(c.loop, source->IsPlaying());
        // Two more lengths show that a loop keeps repeating and does not stop after a second
        // round.
        tw->RunFor(2 * length, 0.005);
        EXPECT_EQ(c.loop, source->IsPlaying());
        EXPECT_EQ(c.loop ? 1 : 0, W().GetSystem<AudioSystem>().PlayingCount());
    }
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopSilencesThemAll) {
    AudioSource& source = Source();
    source.clip = "whoosh";
    source.loop = true;
    source.Play();
    source.PlayOneShot("coin");
    source.PlayOneShot("tick");
    // One voice for the loop and one for each of the two one-shots.
    EXPECT_EQ(3, Audio().PlayingCount());
    EXPECT_TRUE(source.IsPlaying());

    // Play again starts the clip afresh instead of stacking a second copy.
    source.Play();
    EXPECT_EQ(3, Audio().PlayingCount());
    // The list records starts, not voices. It grows to four with the second Play, although only
    // three sounds are still playing.
    ASSERT_EQ(4u, Audio().Played().size());
    EXPECT_EQ("whoosh", Audio().Played()[3].clip);

    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(0, Audio().PlayingCount());

    // Stopping one source leaves the others alone.
    AudioSource& other = Source("Coin");
    source.PlayOneShot("coin");
    other.PlayOneShot("coin");
    // Both sources play the same clip, so the one that is left shows that Stop goes by source and
    // not by clip name.
    other.Stop();
    EXPECT_EQ(1, Audio().PlayingCount());
}

TEST_F(AudioSourceTest, LoopsStopWhenTheirObjectGoesAwayWhileShortSoundsPlayOut) {
    enum class Away { DeactivateSelf, DeactivateParent, DisableSource, Destroy };
    const struct {
        Away away;
        const char* name;
    } cases[] = {
        {Away::DeactivateSelf, "deactivate the object"},
        {Away::DeactivateParent, "deactivate its parent"},
        {Away::DisableSource, "disable the source"},
        {Away::Destroy, "destroy the object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Object& level = W().CreateObject("Level");
        Object& pad = W().CreateObject("Pad", &level);
        auto* hum = pad.AddComponent<AudioSource>();
        hum->clip = "whoosh";
        hum->loop = true;
        hum->Play();
        // A second source on the same object plays a clip that does not loop, and a one-shot on
        // top of it. That makes three voices, of which only the loop is tied to the object staying
        // active.
        auto* fall = pad.AddComponent<AudioSource>();
        fall->clip = "lose";
        fall->Play();
        fall->PlayOneShot("coin");
        AudioSystem& audio = W().GetSystem<AudioSystem>();
        ASSERT_EQ(3, audio.PlayingCount());
        switch (c.away) {
            case Away::DeactivateSelf:
                pad.SetActive(false);
                break;
            case Away::DeactivateParent:
                level.SetActive(false);
                break;
            case Away::DisableSource:
                hum->SetEnabled(false);
                fall->SetEnabled(false);
                break;
            case Away::Destroy:
                W().Destroy(pad);
                // Runs one frame after the request to destroy, before the voices are counted. The
                // short sounds must outlive both the frame and the object.
                tw->RunFrames(1);
                break;
        }
        EXPECT_EQ(2, audio.PlayingCount()) << "only the loop stops";
        // The sources went away with their object, so neither pointer may be used any more.
        if (c.away == Away::Destroy) continue;
        EXPECT_FALSE(hum->IsPlaying());
        EXPECT_TRUE(fall->IsPlaying());
        // Coming back does not bring the loop back by itself.
        level.SetActive(true);
        pad.SetActive(true);
        hum->SetEnabled(true);
        EXPECT_FALSE(hum->IsPlaying());
        EXPECT_EQ(3u, audio.Played().size());
    }
}

TEST_F(AudioSourceTest, TheHeadlessReportListsWhatWouldHaveBeenHeard) {
    nlohmann::json before;
    ReportSections::WriteAll(before);
    // The section is there as an empty list even before any sound, so a reader need not check
    // whether it exists.
    EXPECT_EQ(nlohmann::json::array(), before["sounds"]);
    tw->RunFrames(6);
    AudioSource& pad = Source();
    pad.PlayOneShot("bounce");
    // A clip that cannot be loaded leaves no entry, which is why three requests give two sounds.
    pad.PlayOneShot("absent");
    // Six frames make 0.1 seconds, so the second sound starts at 0.2.
    tw->RunFrames(6);
    pad.clip = "whoosh";
    pad.loop = true;
    pad.Play();
    nlohmann::json report;
    ReportSections::WriteAll(report);
    const nlohmann::json& sounds = report["sounds"];
    ASSERT_EQ(2u, sounds.size());
    EXPECT_EQ("bounce", sounds[0]["clip"]);
    EXPECT_EQ("Level/Trampoline", sounds[0]["path"]);
    EXPECT_NEAR(0.1, sounds[0]["time"].get<double>(), 1e-6);
    EXPECT_FALSE(sounds[0]["loop"].get<bool>());
    EXPECT_EQ("whoosh", sounds[1]["clip"]);
    EXPECT_NEAR(0.2, sounds[1]["time"].get<double>(), 1e-6);
    EXPECT_TRUE(sounds[1]["loop"].get<bool>());
}

TEST_F(AudioSourceTest, AnInactiveSourceStartsNothingAndSaysSoOnce) {
    AudioSource& source = Source();
    source.clip = "bounce";
    source.GetObject().SetActive(false);
    source.Play();
    source.PlayOneShot("coin");
    source.GetObject().SetActive(true);
    source.SetEnabled(false);
    // The source is now disabled on an active object, where before it was enabled on an inactive
    // one. Three refused starts for these two reasons still give a single warning.
    source.Play();
    EXPECT_TRUE(Audio().Played().empty());
    EXPECT_EQ(0, Audio().PlayingCount());
    EXPECT_EQ(1, WarningsAbout("Level/Trampoline"));
}

TEST_F(AudioSourceTest, MissingOrUnreadableClipsAreLoggedOnceAndNeverPlay) {
    // The process id keeps runs at the same time from sharing a folder. Clearing it first removes
    // what an aborted run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("ss_audio_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(root / "sounds" / (name + ".wav"), std::ios::binary) << bytes;
    };
    // A real header saying IEEE float, and one whose data chunk claims more than the file holds.
    const std::string fmtFloat("fmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x20\0", 24);
    write("text", "this is not a sound");
    // The byte counts have to be given because the data contains zero bytes, and a string built
    // from a plain literal would end at the first of them. They must be changed together with the
    // bytes.
    write("float", std::string("RIFF\x24\0\0\0WAVE", 12) + fmtFloat + std::string("data\0\0\0\0", 8));
    const std::string fmtPcm("fmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 24);
    write("short",
          std::string("RIFF\x24\0\0\0WAVE", 12) + fmtPcm + std::string("data\x00\x10\0\0\x01\x02", 10));
    write("empty", "");
    W().SetContentRoot(root.string());

    for (const char* clip : {"absent", "text", "float", "short", "empty"}) {
        SCOPED_TRACE(clip);
        AudioSource& source = Source(clip);
        source.clip = clip;
        source.Play();
        source.Play();
        source.PlayOneShot(clip);
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_FALSE(Audio().HasClip(clip));
        EXPECT_EQ(0.0, Audio().ClipSeconds(clip));
        // Three starts and two queries have asked for the clip by now, and the warning must still
        // have come once. The source carries the clip's name as well, so the quotes make sure that
        // the clip is matched and not the object's path.
        EXPECT_EQ(1, WarningsAbout("'" + std::string(clip) + "'"));
    }
    EXPECT_TRUE(Audio().Played().empty());
    EXPECT_EQ(0, Audio().PlayingCount());
    fs::remove_all(root);
}

TEST_F(AudioSourceTest, ClipNamesThatCouldLeaveTheSoundsFolderAreRefused) {
    // A real clip just outside sounds/, reachable if names were taken as paths.
    const fs::path root = fs::temp_directory_path() / ("ss_audio_names_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    fs::copy_file(SS_SOURCE_DIR "/content/sounds/tick.wav", root / "outside.wav");
    // The one accepted name mixes letters, an underscore, a hyphen and a digit. It has to exist as
    // a file, since the test also expects it to play.
    fs::copy_file(SS_SOURCE_DIR "/content/sounds/tick.wav", root / "sounds" / "in_side-2.wav");
    W().SetContentRoot(root.string());

    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"in_side-2", true},
        {"../outside", false},
        {"sounds/in_side-2", false},
        {"in_side-2.wav", false},
        {"", false},
        {"in side", false},
        {"/etc/passwd", false},
        {std::string(101, 'a'), false},
        {"in\\side", false},
        {"tick\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        EXPECT_EQ(c.valid, AudioSystem::IsValidClipName(c.name));
        // The cases share one world, so the list and the warnings keep growing. Each case is
        // measured against the counts taken just before it.
        const size_t before = Audio().Played().size();
        const size_t warned = warnings.size();
        Source().PlayOneShot(c.name);
        // Source makes a new object on each call, so these are two different sources with the same
        // clip name. A valid clip therefore plays twice, while a refused name is reported once
        // across sources, not once for each.
        Source().PlayOneShot(c.name);
        EXPECT_EQ(c.valid ? before + 2 : before, Audio().Played().size());
        EXPECT_EQ(c.valid ? warned : warned + 1, warnings.size()) << "said once per name";
    }
    fs::remove_all(root);
}

TEST_F(AudioSourceTest, SceneDataSetsTheSourceAndItsOperationsAreCallableByName) {
    W().LoadSceneJson(R"({"objects": [
        {"name": "Trampoline", "components": [
            {"type": "AudioSource", "clip": "bounce_soft", "volume": 0.4, "loop": true, "playOnEnable": true}]},
        {"name": "Sfx", "components": [{"type": "AudioSource"}]}
    ]})");
    const AudioSource* pad = W().Find("Trampoline")->GetComponent<AudioSource>();
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ("bounce_soft", pad->clip);
    EXPECT_FLOAT_EQ(0.4f, pad->volume);
    EXPECT_TRUE(pad->loop);
    EXPECT_TRUE(pad->IsPlaying()) << "playOnEnable starts it as the scene loads";

    AudioSource* sfx = W().Find("Sfx")->GetComponent<AudioSource>();
    EXPECT_FALSE(sfx->playOnEnable) << "sounds start only when asked";
    const ClassInfo* info = Registry::Find("AudioSource");
    ASSERT_NE(nullptr, info);
    // Operations are looked up by name on the class and take the component and one argument. The
    // clip started by the scene is already first in the list, so this one is second.
    info->FindOperation("PlayOneShot")->call(*sfx, OpArg("tick"));
    ASSERT_EQ(2u, Audio().Played().size());
    EXPECT_EQ("tick", Audio().Played()[1].clip);
    EXPECT_EQ("Sfx", Audio().Played()[1].path);
    // The source is looked up again because pad is a pointer to const, and stopping needs one that
    // can be changed.
    info->FindOperation("Stop")->call(*W().Find("Trampoline")->GetComponent<AudioSource>(), OpArg());
    EXPECT_FALSE(pad->IsPlaying());
}

TEST_F(AudioSourceTest, BadSourceDataStopsTheLoadNamingTheField) {
    const struct {
        const char* component;
        // Scene data is stricter than code: a volume of 1.5 is refused here, while one set on the
        // source directly is held to the range when it plays. Text is not taken for a boolean
        // either.
        const char* field;
    } cases[] = {
        {R"({"type": "AudioSource", "clip": "../bounce"})", "clip"},
        {R"({"type": "AudioSource", "clip": "bounce.wav"})", "clip"},
        {R"({"type": "AudioSource", "volume": 1.5})", "volume"},
        {R"({"type": "AudioSource", "volume": -0.1})", "volume"},
        {R"({"type": "AudioSource", "loop": "yes"})", "loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string scene =
            std::string(R"({"objects": [{"name": "Pad", "components": [)") + c.component + "]}]}";
        try {
            W().LoadSceneJson(scene, "sounds.json");
            // Reached only when the load did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.field)) << e.what();
            // The message must also carry the scene name given to the load, so that the author of
            // the data can find the file.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("sounds.json")) << e.what();
        }
    }
}

}  // namespace
}  // namespace ss::test
