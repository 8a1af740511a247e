// The real mixer path, on SDL's dummy driver: it mixes like a sound card but plays nowhere.
#include "audio_fixture.h"

namespace ss::test {
namespace {

class AudioDevice : public AudioFixture {
 protected:
    void SetUp() override {
        AudioFixture::SetUp();
        if (!Audio().OpenDevice("dummy")) GTEST_SKIP() << "no dummy audio driver in this SDL";
    }
};

TEST_F(AudioDevice, SoundsReachTheMixerAndStopWithTheirSource) {
    ASSERT_TRUE(Audio().DeviceOpen());
    AudioSource& hum = Source("Hum");
    hum.clip = "whoosh";
    hum.loop = true;
    hum.volume = 0.3f;
    hum.Play();
    AudioSource& pad = Source("Pad");
    pad.clip = "bounce";
    pad.loop = true;
    pad.Play();
    // Loops, so nothing finishes on its own while the test looks.
    EXPECT_TRUE(hum.IsPlaying());
    EXPECT_TRUE(pad.IsPlaying());
    EXPECT_EQ(2, Audio().PlayingCount());
    ASSERT_EQ(2u, Audio().Played().size());
    EXPECT_EQ("Level/Hum", Audio().Played()[0].path);

    hum.GetObject().SetActive(false);
    EXPECT_FALSE(hum.IsPlaying());
    EXPECT_TRUE(pad.IsPlaying());
    pad.Stop();
    EXPECT_FALSE(pad.IsPlaying());
    EXPECT_EQ(0, Audio().PlayingCount());
}

TEST_F(AudioDevice, EveryShippedClipLoadsIntoTheMixer) {
    for (const char* clip : {"bounce", "bounce_soft", "whoosh", "coin", "tick", "win", "lose", "pose"}) {
        SCOPED_TRACE(clip);
        EXPECT_TRUE(Audio().HasClip(clip));
    }
    EXPECT_FALSE(Audio().HasClip("absent"));
    EXPECT_EQ(1u, warnings.size()) << "only the absent clip complains";
}

TEST_F(AudioDevice, OneSystemHoldsTheDeviceAndClosingItLeavesTheGameRunning) {
    AudioSystem other;
    EXPECT_FALSE(other.OpenDevice("dummy")) << "the process has one mixer";
    EXPECT_TRUE(Audio().OpenDevice("dummy")) << "asking again keeps the open device";

    AudioSource& pad = Source();
    pad.clip = "coin";
    pad.loop = true;
    pad.Play();
    ASSERT_TRUE(pad.IsPlaying());
    Audio().CloseDevice();
    EXPECT_FALSE(Audio().DeviceOpen());
    EXPECT_FALSE(pad.IsPlaying()) << "closing silences the mixer";

    // Without the device sounds are still remembered and timed; reopening mixes them again.
    pad.Play();
    EXPECT_TRUE(pad.IsPlaying());
    ASSERT_TRUE(Audio().OpenDevice("dummy"));
    pad.Play();
    EXPECT_TRUE(pad.IsPlaying());
    EXPECT_EQ(1, Audio().PlayingCount());
    EXPECT_EQ(3u, Audio().Played().size());
}

// The windowed game loads its first scene while the window opens and opens the device after:
// the scene's music, started before, must still be heard.
TEST_F(AudioFixture, WhatStillSoundsWhenTheDeviceOpensMovesOntoIt) {
    AudioSource& music = Source("Music");
    music.clip = "whoosh";
    music.loop = true;
    music.Play();
    AudioSource& shot = Source("Shot");
    shot.clip = "tick";
    shot.Play();
    ASSERT_TRUE(music.IsPlaying());
    if (!Audio().OpenDevice("dummy")) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(2u, Audio().Played().size()) << "moving a voice is not playing it again";
    // Closing silences only what is on the mixer: the loop went there.
    Audio().CloseDevice();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(shot.IsPlaying());
}

}  // namespace
}  // namespace ss::test
