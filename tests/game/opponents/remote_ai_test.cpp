// The recorded opponent of a boss level against a real HTTP peer on loopback: the announcement,
// the race start 3 s later, the replay's timing and easing, and every way the file can fail,
// which falls back to the bundled file and, failing that, to a race without an opponent.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/opponents/RemoteAI.h"
#include "game/opponents/jsonDataClass.h"
#include "platform/core/settings.h"
#include "platform/math/random.h"
#include "protocol/motion_text.h"
#include "support/level_scene.h"
#include "support/loopback_server.h"

namespace ss::test {
namespace {

// Plays boss levels against a loopback server that hands out the recording file, and follows the
// result from the download through the announcement and the race start to the replay of the
// opponent's hips. The fixture's body and status decide what the server answers, so a test sets
// them before StartBoss loads the scene and the playback asks for the file. Later tests skip the
// download and feed JSON to the parser directly, and the last ones cover the developer utilities
// and the publish event, without the fixture.
constexpr const char* kBundled = SS_SOURCE_DIR "/tests/fixtures/opponents/results.json";
constexpr const char* kNoFile = SS_SOURCE_DIR "/tests/fixtures/opponents/none.json";

// A boss level, the playback on panel 5 and an opponent figure whose hips are kinematic.
LevelSceneParts BossParts(const std::string& fallback) {
    LevelSceneParts p;
    p.system = R"({"boss": true, "bossTime": 4, "bossGO": ["Opponent"]})";
    // The playback starts disabled, because enabling it is what sets off the download; the level's
    // own set-up does that shortly after the start. The fallback path is spliced into the JSON as
    // it is.
    p.bossPanel = R"(, {"type": "RemoteAI", "enabled": false, "testRagdoll": "Opponent#RagdollController",
        "fallbackFile": ")" +
                  fallback + R"("})";
    // The hips are kinematic and without gravity, so physics does not pull them away from the
    // recorded positions that the tests compare.
    p.objects = R"(, {"name": "Opponent", "active": false, "components": [
        {"type": "RagdollController", "isAI": true, "m_Hips": "Opponent/Hips#RigidBody"}],
      "children": [{"name": "Hips", "layer": 11, "position": [0, 1, 0], "components": [
        {"type": "RigidBody", "isKinematic": true, "useGravity": false},
        {"type": "SphereCollider", "radius": 0.2}]}]})";
    return p;
}

class Opponent : public LevelScene {
 protected:
    Opponent() {
        Settings::Clear();
        web.server.Get("/results.json", [this](const httplib::Request&, httplib::Response& res) {
            // Counted in an atomic because the handler runs on a server thread while the test
            // reads the count.
            ++downloads;
            res.status = status;
            res.set_content(body, "application/json");
        });
        EXPECT_TRUE(web.Start());
        Settings::Merge({{"recording", {{"url", web.Url("/")}}}});
    }
    ~Opponent() override { Settings::Clear(); }

    // Loads the boss level and starts it: 0.1 s later its set-up enables the playback.
    void StartBoss(const std::string& fallback = kNoFile) {
        // Some tests call this several times in a loop. Each call loads the scene again, so the
        // playback and hips pointers are fetched anew rather than kept from the previous load.
        Load(BossParts(fallback));
        Start();
        t.RunFor(0.2);
        ai = RemoteAI::_instance;
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_NE(nullptr, ai);
        opponentHips = t.world.Find("Opponent/Hips");
    }
    std::string Name() { return TextOf("Canvas/P5/Matched/EnemyName"); }
    Vec3 HipsAt() { return opponentHips->GetTransform().Position(); }
    RagdollController* OpponentFigure() {
        return t.world.Find("Opponent")->GetComponent<RagdollController>();
    }

    LoopbackServer web;
    std::string body = "[]";
    int status = 200;
    std::atomic<int> downloads{0};
    RemoteAI* ai = nullptr;
    Object* opponentHips = nullptr;
};

TEST_F(Opponent, AnnouncesThenRacesAndReplaysOneSampleATenth) {
    std::string motion;
    // Twenty samples last two seconds. Height cycles through 1, 2 and 3 while z grows by 0.1, so
    // sample 19 is at y = 1 + 19 % 3 = 2 and z = 1.9, the place where the hips must end up.
    for (int i = 0; i < 20; ++i)
        motion += "0x" + std::to_string(1 + i % 3) + "x" +
                  protocol::FormatFloat(static_cast<float>(i) * 0.1f) + "x0x0x0x1x7x";
    body = nlohmann::json::array(
               {{{"posRot", motion}, {"PLayerName", "Ada"}, {"level", "4"}, {"Country", "English"}}})
               .dump();
    StartBoss();
    EXPECT_EQ(1, downloads);
    EXPECT_EQ("Matched :Ada", Name());
    EXPECT_TRUE(On("Canvas/P5/Matched"));
    EXPECT_FALSE(opponentHips->ActiveSelf()) << "the opponent hides for the announcement";
    EXPECT_FALSE(t.world.Find("Figure")->ActiveSelf()) << "and so does the player's figure";
    EXPECT_EQ(20u, ai->joints.size());
    // The stored samples have "z" in place of each "x", the closing separator included.
    EXPECT_EQ("0z1z0z0z0z0z1z7z", ai->joints[0]);

    // 3 s of game time after the announcement (which came 0.1 s into the level).
    t.RunFor(2.8);
    EXPECT_FALSE(ai->fillValue);
    const float before = level->m_system.bossTime;
    // About 3.0 s have passed since the level started and the race is due at 3.1, so this step
    // carries the clock across it to about 3.15.
    t.RunFor(0.15);
    ASSERT_TRUE(ai->fillValue);
    EXPECT_FALSE(On("Canvas/P5/Matched")) << "the name's holder hides";
    EXPECT_TRUE(On("Canvas/P5")) << "the boss card with the playback stays";
    EXPECT_TRUE(t.world.Find("Figure")->ActiveSelf());
    EXPECT_LT(level->m_system.bossTime, before) << "the countdown runs";
    EXPECT_EQ(Status::airwalk, OpponentFigure()->m_Status);

    // Sample k is applied k x 0.1 s after the race started, whatever the frame times.
    const int atStart = ai->NextSample();
    // The first sample is applied as the race begins, so the index has already moved past 0.
    EXPECT_GE(atStart, 1);
    // Frames of 1/37 s don't divide evenly into tenths. A replay that advanced per frame would
    // drift, whereas one driven by elapsed time stays within one sample of ten per second.
    t.RunFor(1.0, 1.0 / 37.0);
    EXPECT_NEAR(atStart + 10, ai->NextSample(), 1);
    EXPECT_TRUE(opponentHips->ActiveSelf()) << "shown one step after the replay began";
    t.RunFor(1.5);
    // Two and a half seconds have been run since atStart, more than the two that twenty samples
    // need, so the index rests at the count.
    EXPECT_EQ(20, ai->NextSample());
    // The easing holds the hips at the last sample.
    t.RunFor(0.5);
    EXPECT_NEAR(0.0f, HipsAt().x, 1e-3f);
    EXPECT_NEAR(2.0f, HipsAt().y, 1e-3f);
    EXPECT_NEAR(1.9f, HipsAt().z, 1e-3f);
    // The countdown ends the race: no point taken by either, and a draw is no win.
    t.RunFor(2.0);
    // The race has now lasted about five seconds, longer than the four second bossTime.
    EXPECT_TRUE(level->TimedOut());
    EXPECT_FALSE(gm->win);
}

TEST_F(Opponent, ABadOrMissingFileFallsBackToTheBundledOne) {
    struct Case {
        std::string what;
        int status;
        std::string body;
    };
    for (const Case& c :
         {Case{"an HTTP error", 500, "[]"}, Case{"not JSON", 200, "<html>oops</html>"},
          Case{"an object, not an array", 200, R"({"posRot": "1x2x3x0x0x0x1x0x"})"},
          Case{"an array of texts", 200, R"(["1x2x3x0x0x0x1x0x"])"}, Case{"an empty array", 200, "[]"},
          Case{"a record without posRot", 200, R"([{"PLayerName": "Ghost"}])"}}) {
        SCOPED_TRACE(c.what);
        // Set before StartBoss, since the handler reads both when the request arrives.
        status = c.status;
        body = c.body;
        StartBoss(kBundled);
        EXPECT_EQ("Matched :Bundled", Name());
        // Two samples and the name "Bundled" can only come from the fallback file, as none of the
        // served bodies holds them.
        EXPECT_EQ(2u, ai->joints.size());
        t.RunFor(3.1);
        EXPECT_TRUE(ai->fillValue);
        EXPECT_TRUE(t.world.Find("Figure")->ActiveSelf());
    }
}

TEST_F(Opponent, WithoutAnyRecordingTheRaceStartsWithoutAnOpponent) {
    web.Stop();  // the server is down, and the bundled file is missing too
    StartBoss(kNoFile);
    EXPECT_EQ("", Name());
    EXPECT_TRUE(ai->joints.empty());
    const float before = level->m_system.bossTime;
    t.RunFor(3.1);
    EXPECT_TRUE(t.world.Find("Figure")->ActiveSelf()) << "the player's figure is back";
    EXPECT_LT(level->m_system.bossTime, before) << "the countdown started";
    EXPECT_FALSE(opponentHips->ActiveSelf()) << "no opponent to show";
    // Nobody to beat: the clock still ends the race, which a point taken would have won.
    t.RunFor(4.5);
    EXPECT_TRUE(level->TimedOut()) << "so the level ends";
    EXPECT_FALSE(gm->win);
}

TEST_F(Opponent, SamplesThatCannotBeReplayedAreHeldOverOrEndTheReplay) {
    struct Case {
        std::string what;
        std::string motion;
        size_t samples;
        Vec3 held;      // where the hips end up
        Status status;  // the opponent's status at the end
    };
    // Every case but the last opens with this good sample: hips at (0, 1.5, 0.5) and status 7,
    // airwalk. Where the following sample is refused as a whole or in part, these are the values
    // that remain.
    const std::string one = "0x1.5x0.5x0x0x0x1x7x";
    for (const Case& c : {
             // Seventeen values make two samples of eight with one left over. The stray 9 is
             // dropped, so the status stays at the second sample's 8, grab_tuck.
             Case{"seventeen values",
                  one + "0x2.5x1.5x0x0x0x1x8x" + "9x",
                  2,
                  {0, 2.5f, 1.5f},
                  Status::grab_tuck},
             Case{"a status outside 0 to 11",
                  one + "0x2.5x1.5x0x0x0x1x12x",
                  2,
                  {0, 2.5f, 1.5f},
                  Status::airwalk},
             Case{"a NaN ends the replay there",
                  one + "0xNaNx1.5x0x0x0x1x8x" + "0x3x3x0x0x0x1x9x",
                  3,
                  {0, 1.5f, 0.5f},
                  Status::airwalk},
             Case{"a rotation of no length is skipped",
                  one + "0x2.5x1.5x0x0x0x0x8x" + "0x3x3x0x0x0x1x9x",
                  3,
                  {0, 3, 3},
                  Status::leg_grab_tuck},
             Case{"all status codes 0", "0x1x0x0x0x0x1x0x0x2x0x0x0x0x1x0x", 2, {0, 2, 0}, Status::fall},
         }) {
        SCOPED_TRACE(c.what);
        body = nlohmann::json::array({{{"posRot", c.motion}, {"PLayerName", "Bo"}}}).dump();
        StartBoss();
        // Counts the samples split from the text, before any is replayed, which is why the NaN
        // case still has three.
        ASSERT_EQ(c.samples, ai->joints.size());
        // Three seconds for the announcement, a tenth for each sample and one more for the easing
        // to settle: 4.2 s for two samples.
        t.RunFor(3.0 + 0.1 * static_cast<double>(c.samples) + 1.0);
        EXPECT_NEAR(c.held.y, HipsAt().y, 1e-3f);
        EXPECT_NEAR(c.held.z, HipsAt().z, 1e-3f);
        // The axes compared above leave out x and the rotation, where a NaN or a zero-length
        // quaternion could otherwise go unnoticed.
        EXPECT_TRUE(std::isfinite(HipsAt().x) && std::isfinite(opponentHips->GetTransform().Rotation().w));
        EXPECT_EQ(c.status, OpponentFigure()->m_Status);
    }
}

TEST_F(Opponent, AnEmptyMotionShowsTheNameAndRacesWithTheOpponentHidden) {
    // An empty motion is still a usable record, unlike one without posRot, so no fallback is
    // looked for and the name is shown.
    body = R"([{"posRot": "", "PLayerName": "<b>Bo</b> & \"co\""}])";
    StartBoss();
    EXPECT_EQ("Matched :<b>Bo</b> & \"co\"", Name()) << "the name is text, nothing in it is markup";
    EXPECT_TRUE(ai->joints.empty());
    t.RunFor(3.5);
    EXPECT_TRUE(ai->fillValue);
    EXPECT_FALSE(opponentHips->ActiveSelf());
    EXPECT_TRUE(t.world.Find("Figure")->ActiveSelf());

    // Enabling again within the load stops the easing and downloads nothing more.
    ai->SetEnabled(false);
    ai->SetEnabled(true);
    EXPECT_FALSE(ai->fillValue);
    t.RunFrames(3);
    // The count stays at the one download made by StartBoss.
    EXPECT_EQ(1, downloads);
}

TEST_F(Opponent, EachRecordIsPickedAboutEquallyOften) {
    body = R"([{"posRot": "", "PLayerName": "A"}, {"posRot": "", "PLayerName": "B"},
               {"posRot": "", "PLayerName": "C"}])";
    StartBoss();
    // Seeded after StartBoss, which makes a pick of its own. The 600 picks below then follow the
    // same sequence on each run.
    Random::Seed(7);
    std::map<std::string, int> picks;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(ai->processJSOnData(body));
        ++picks[Name()];
    }
    ai->CancelInvoke("Filler");
    ASSERT_EQ(3u, picks.size());
    for (auto& [name, n] : picks) {
        SCOPED_TRACE(name);
        // An even spread gives 200 each. Fifty either way is more than four standard deviations
        // (about 11.5), so a fair pick passes while a clearly lopsided one does not.
        EXPECT_GT(n, 150);
        EXPECT_LT(n, 250);
    }
    // One record is always the one.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ai->processJSOnData(R"([{"posRot": "", "PLayerName": "Only"}])"));
        EXPECT_EQ("Matched :Only", Name());
    }
    ai->CancelInvoke("Filler");
}

TEST(JsonRecords, MapsAnArrayOfObjectsByExactMemberNames) {
    auto records = RemoteAI::getJsonArray<jsonDataClass>(
        R"([{"posRot": "1x", "PLayerName": "", "extra": 5}, {"posrot": "2x", "level": 3, "Country": "Thai"}])");
    ASSERT_TRUE(records);
    ASSERT_EQ(2u, records->size());
    // The "?" stands in for an unset field, so an absent text can't be mistaken for an empty one.
    EXPECT_EQ("1x", (*records)[0].posRot.value_or("?"));
    EXPECT_EQ("", (*records)[0].PLayerName.value_or("?")) << "an empty name is a value";
    EXPECT_FALSE((*records)[1].posRot) << "names match exactly";
    EXPECT_FALSE((*records)[1].level) << "a number is not a text";
    EXPECT_EQ("Thai", (*records)[1].Country.value_or("?"));
    for (const char* bad :
         {"", "{}", "[1, 2]", "[{}, 3]", "[", "null", R"([], "array": [{"posRot": "1x"}])"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RemoteAI::getJsonArray<jsonDataClass>(bad));
    }
}

// The two developer utilities download at start; only DataLoader shows anything.
TEST(DeveloperUtilities, DownloadAtStartAndShowOnlyWhatTheyRead) {
    LoopbackServer web;
    std::string body;
    std::atomic<int> served{0};  // the two utilities' requests may be served on two threads at once
    web.server.Get("/data.json", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(body, "application/json");
    });
    ASSERT_TRUE(web.Start());
    struct Case {
        std::string url;
        std::string body;
        std::string shown;
    };
    // A text value appears in upper case with its JSON quotes, a number as written. Anything
    // without the member, or that can't be read, leaves the label alone.
    for (const Case& c : {Case{web.Url("/data.json"), R"({"CAM1POSX": "abc"})", "\"ABC\""},
                          Case{web.Url("/data.json"), R"({"CAM1POSX": 1.5, "other": 2})", "1.5"},
                          Case{web.Url("/data.json"), R"({"other": 2})", "unchanged"},
                          Case{web.Url("/data.json"), "not json", "unchanged"},
                          Case{web.Url("/missing.json"), "", "unchanged"}}) {
        SCOPED_TRACE(c.body);
        body = c.body;
        // A fresh world for each case, so the label starts as "unchanged" again and can't keep an
        // earlier case's text.
        TestWorld t;
        t.world.LoadSceneJson(R"({"objects": [
            {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "unchanged"}]},
            {"name": "Tools", "components": [{"type": "jsonController", "jsonURL": ")" +
                              c.url + R"("},
              {"type": "DataLoader", "OriginalJsonSite": ")" +
                              c.url + R"(", "CountryName": "Label#Text"}]}]})");
        t.RunFrames(2);
        EXPECT_EQ(c.shown, t.world.Find("Label")->GetComponent<Text>()->text);
    }
    // Four of the five cases use the served path, and two utilities ask in each: 4 x 2 = 8. The
    // request for the missing path doesn't reach this handler.
    EXPECT_EQ(8, served.load()) << "both utilities asked once in each load that had a file";
}

TEST(PublishEvent, ReachesItsSubscriberOnly) {
    // The subscriber is static and outlives a test, so it is cleared first to make the next call
    // run with nobody listening.
    RemoteAI::Publish = nullptr;
    RemoteAI::PublishTheEvent(Vec3{1, 2, 3}, Quat::Identity(), 4);  // nobody listens: nothing happens
    int got = 0;
    RemoteAI::Publish = [&](Vec3 p, Quat, int id) { got = id + static_cast<int>(p.y); };
    RemoteAI::PublishTheEvent(Vec3{1, 2, 3}, Quat::Identity(), 4);
    // The id 4 plus the y of 2 shows that both arguments arrived.
    EXPECT_EQ(6, got);
    // The lambda refers to the local variable got, so it must not stay subscribed after the test
    // returns.
    RemoteAI::Publish = nullptr;
}

}  // namespace
}  // namespace ss::test
