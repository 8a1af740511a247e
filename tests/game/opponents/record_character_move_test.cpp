// Sampling the live figure and uploading the samples: the timing, the status codes, the sample
// text, loads without a figure, skipped samples, and the upload form over real HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/flow/PrefManager.h"
#include "game/opponents/FirstGamePlayRecorder.h"
#include "game/opponents/RecordAI.h"
#include "game/opponents/RecordCharacterMove.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/net/http_client.h"
#include "support/level_scene.h"
#include "support/loopback_server.h"

namespace ss::test {
namespace {

// Runs the recording components in a small level scene and compares the sample texts they collect,
// then what they post, with literal strings. A sample is eight fields joined by "x": hips
// position, rotation and status code. Timed samples come from running game time past five seconds;
// other tests call SaveValues directly to get one at a chosen moment. The upload tests add a
// loopback server and a log sink to the same fixture, and press B to send what has been gathered.
const char* kRecorder =
    R"(, {"name": "Recorder", "components": [{"type": "RecordCharacterMove"}, {"type": "RecordAI"},
        {"type": "FirstGamePlayRecorder"}]})";

class Recorder : public LevelScene {
 protected:
    // Settings and the language override outlive a single test, so settings are cleared on the way
    // in and both are reset on the way out.
    Recorder() { Settings::Clear(); }
    ~Recorder() override {
        Settings::Clear();
        Device::SetLanguageOverride("");
    }
    void LoadWithFigure() {
        LevelSceneParts p;
        p.objects = kRecorder;
        Load(p);
    }
    std::vector<std::string>& Samples() { return RecordAI::_instance->posRot; }
    // The release gets a frame of its own, so that a later call counts as a new key press rather
    // than a key still held down.
    void PressB() {
        Input::QueueKey("B", true);
        t.RunFrames(1);
        Input::QueueKey("B", false);
        t.RunFrames(1);
    }
};

TEST_F(Recorder, SamplesFiveSecondsAfterStartThenEveryTenthOfASecond) {
    LoadWithFigure();
    t.RunFor(4.95);
    EXPECT_TRUE(Samples().empty());
    t.RunFor(0.1);
    // The clock is now at about 5.05 s, just past the first sample at 5 s. One more second brings
    // those at 5.1 to 6.0, which makes 11.
    ASSERT_EQ(1u, Samples().size());
    EXPECT_EQ("0x3x0x0x0x0x1x0", Samples()[0]) << "hips at (0, 3, 0), unturned, falling";
    t.RunFor(1.0);
    EXPECT_EQ(11u, Samples().size());
    // Game time only: nothing while the time scale is 0.
    Time::SetTimeScale(0);
    t.RunFor(1.0);
    EXPECT_EQ(11u, Samples().size());
    // The time scale is global, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(Recorder, StatusCodesAboveElevenAreWrittenAsZero) {
    LoadWithFigure();
    struct Case {
        int status;
        const char* code;
    };
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{11, "11"}, Case{12, "0"}, Case{13, "0"},
                          Case{14, "0"}, Case{15, "0"}, Case{-1, "0"}}) {
        SCOPED_TRACE(c.status);
        rc->m_Status = static_cast<Status>(c.status);
        // Called directly, so the five second wait doesn't matter and each case adds its own
        // sample at the back.
        RecordCharacterMove::_instance->SaveValues();
        const std::string& s = Samples().back();
        // The status is the last field, so the text after the final "x" is the code:
        // "0x3x0x0x0x0x1x7" gives "7".
        EXPECT_EQ(c.code, s.substr(s.rfind('x') + 1));
    }
}

TEST_F(Recorder, TheHipsPoseIsWrittenInTheGeneralForm) {
    LoadWithFigure();
    hips->SetEnabled(false);  // placed by hand, off the physics world
    hips->GetTransform().SetPosition(Vec3{1.5f, 2, -3});
    hips->GetTransform().SetRotation(Quat{0.0000123f, 0, 0, 1});
    rc->m_Status = Status::airwalk;
    RecordCharacterMove::_instance->SaveValues();
    // Only the direct call has sampled so far, because no time has been run towards the five
    // second mark.
    ASSERT_EQ(1u, Samples().size());
    // The rotation as the transform keeps it: normalised, so x stays 1.23E-05.
    EXPECT_EQ("1.5x2x-3x1.23E-05x0x0x1x7", Samples()[0]);

    // A value that is not finite is skipped rather than sent.
    hips->GetTransform().SetPosition(Vec3{std::nanf(""), 2, -3});
    RecordCharacterMove::_instance->SaveValues();
    EXPECT_EQ(1u, Samples().size());
}

TEST_F(Recorder, ALoadWithoutAFigureAtStartIsNotSampled) {
    // A load that opens the menu: the figure only comes later.
    LevelSceneParts p;
    p.objects = kRecorder;
    t.world.LoadSceneJson(LevelSceneJson(p));
    CharacterManager* roster = CharacterManager::_instance;
    Object* figure = roster->m_TempCharacter;
    // The figure is taken away for just the first frame, when the components start, and put back
    // afterwards. The recorder therefore decides without it, and the six seconds that follow would
    // have been long enough for samples.
    roster->m_TempCharacter = nullptr;
    t.RunFrames(1);
    roster->m_TempCharacter = figure;
    t.RunFor(6);
    EXPECT_TRUE(Samples().empty());
}

TEST_F(Recorder, TheWonLevelSettingSamplesAFigureThatCameLater) {
    Settings::Merge({{"recording", {{"uploadWonLevels", true}, {"url", "http://127.0.0.1:9/"}}}});
    LevelSceneParts p;
    p.objects = kRecorder;
    t.world.LoadSceneJson(LevelSceneJson(p));
    CharacterManager* roster = CharacterManager::_instance;
    Object* figure = roster->m_TempCharacter;
    roster->m_TempCharacter = nullptr;
    t.RunFrames(1);
    roster->m_TempCharacter = figure;
    t.RunFor(5.55);
    // With the setting on, the samples at 5.0, 5.1 and so on to 5.5 fall within the 5.55 s, which
    // makes six.
    EXPECT_EQ(6u, Samples().size());
}

// The recording server's stand-in here is any real HTTP peer that keeps what it was sent.
class RecorderUpload : public Recorder {
 protected:
    RecorderUpload() {
        web.server.Post("/newfile.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The handlers run on the server's threads, so the lock keeps two requests from
            // changing the lists at once.
            std::lock_guard lock(mutex);
            bodies.push_back(req.body);
            res.set_content("stored", "text/plain");
        });
        web.server.Post("/recorder.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            firstGame.push_back(req.body);
            res.set_content("stored", "text/plain");
        });
        EXPECT_TRUE(web.Start());
        Settings::Merge({{"recording", {{"url", web.Url("")}}}});
        Log::SetLevel(LogLevel::Info);
        Log::SetSink([this](LogLevel, const std::string& line) { logged.push_back(line); });
    }
    // The sink captures this fixture, so it has to go before the list it writes to is destroyed.
    ~RecorderUpload() override { Log::SetSink(nullptr); }

    LoopbackServer web;
    std::mutex mutex;
    std::vector<std::string> bodies, firstGame, logged;
};

TEST_F(RecorderUpload, KeyBPostsTheFormAndASecondUploadSendsEachSampleOnce) {
    LoadWithFigure();
    PrefManager::SetLevel(3);
    PrefManager::SetPlayerName("Ada & Bo");
    Device::SetLanguageOverride("Turkish");
    PressB();
    EXPECT_TRUE(bodies.empty()) << "nothing is sent before the first sample";

    t.RunFor(5.05);
    ASSERT_EQ(1u, Samples().size());
    PressB();
    ASSERT_EQ(1u, bodies.size());
    // Each sample in the form is followed by an "x", the last one included. In the name, the space
    // is sent as %20 and the ampersand as %26, since a bare ampersand would start a new field.
    EXPECT_EQ("posRot=0x3x0x0x0x0x1x0x&level=3&PLayerName=Ada%20%26%20Bo&Country=Turkish", bodies[0]);
    EXPECT_NE(logged.end(), std::find(logged.begin(), logged.end(), "Form upload complete!"));

    Time::SetTimeScale(0);  // no more timed samples
    RecordCharacterMove::_instance->SaveValues();
    std::string all;
    // The expected text is built from the current count, so the test doesn't depend on whether a
    // timed sample slipped in during the earlier frames.
    for (size_t i = 0; i < Samples().size(); ++i) all += "0x3x0x0x0x0x1x0x";
    PressB();
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ("posRot=" + all + "&level=3&PLayerName=Ada%20%26%20Bo&Country=Turkish", bodies[1])
        << "the upload text is built afresh, each sample once";
    Time::SetTimeScale(1);

    // This recorder keeps its own list and posts to its own path, so its upload lands in firstGame
    // and leaves bodies alone.
    FirstGamePlayRecorder::_instance->posRot = {"1x2x3x0x0x0x1x5"};
    FirstGamePlayRecorder::_instance->UploadVariables();
    t.RunFrames(1);
    ASSERT_EQ(1u, firstGame.size());
    // rfind with position 0 can only match at the very start, so this checks the beginning of the
    // form and leaves the name and country open.
    EXPECT_EQ(0u, firstGame[0].rfind("posRot=1x2x3x0x0x0x1x5x&level=3&", 0));
}

TEST_F(RecorderUpload, AFailedUploadIsLoggedAndNotRetried) {
    Settings::Merge(
        {{"recording", {{"url", "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort())}}}});
    LoadWithFigure();
    t.RunFor(5.05);
    PressB();
    t.RunFor(2);
    EXPECT_EQ(logged.end(), std::find(logged.begin(), logged.end(), "Form upload complete!"));
    EXPECT_NE(logged.end(),
              std::find_if(logged.begin(), logged.end(),
                           [](const std::string& l) { return l.find("onnect") != std::string::npos; }))
        << "the error text is logged";
    EXPECT_TRUE(bodies.empty());
    // After two more seconds no request is outstanding, neither the failed one nor a repeat of it.
    EXPECT_EQ(0u, Http().InFlight());
}

}  // namespace
}  // namespace ss::test
