/*
 * Drives an AnimationPlayer on a 200 x 200 panel through world frames and reads back what its
 * clips wrote to position, scale and image alpha. The fixture gives the player three clips built
 * from one track: a one-shot, a looping one and one on unscaled time. Tests start a clip, advance
 * in quarter-second frames and compare with values worked out from the keys.
 */
#include "platform/ui/animation_player.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

using Key2 = AnimationTrack::Vec2Key;
using Key1 = AnimationTrack::FloatKey;

// Slides in and back over 2 s while growing from nothing in the first half second and
// fading in over the first second.
AnimationClip SlideClip(const std::string& name, bool loop = false, bool unscaled = false) {
    // No target is set, so the track drives the object that carries the player; the last test sets
    // one to steer a child instead.
    AnimationTrack t;
    t.position = {Key2{0, {0, 0}}, Key2{1, {100, 50}}, Key2{2, {100, -50}}};
    // Scale has no key after 0.5 s and alpha none after 1 s; both hold their last value while
    // position runs on to 2 s.
    t.scale = {Key2{0, {0, 0}}, Key2{0.5f, {1, 1}}};
    t.alpha = {Key1{0, 0}, Key1{1, 1}};
    AnimationClip c;
    c.name = name;
    c.loop = loop;
    c.unscaledTime = unscaled;
    c.tracks = {t};
    return c;
}

class UiAnimationPlayer : public UiFixture {
 protected:
    // The base fixture's constructor has already made the world, so the panel can be built here,
    // where a reference member has to be bound.
    UiAnimationPlayer() : panel(Box(MakeCanvas(), "Panel", {0, 0, 200, 200})) {
        player = panel.AddComponent<AnimationPlayer>();
        player->clips = {SlideClip("Show"), SlideClip("Spin", true), SlideClip("Real", false, true)};
    }
    void Advance(float seconds) {
        // Quarter seconds are exact in binary, so sample times fall on frame ends. The 1e-6 margin
        // keeps a rounding leftover from adding a frame; an amount between quarters is rounded up
        // to a whole frame.
        for (; seconds > 1e-6f; seconds -= 0.25f) Frame(0.25);
    }
    Vec2 Position() { return panel.GetComponent<RectTransform>()->anchoredPosition; }
    float ScaleX() { return panel.GetTransform().LocalScale().x; }
    float Alpha() { return panel.GetComponent<Image>()->color.a; }

    Object& panel;
    AnimationPlayer* player = nullptr;
};

TEST_F(UiAnimationPlayer, SamplesKeysLinearlyAndStopsOnTheLastFrame) {
    // At 0.25 s position is a quarter of the way to (100, 50), scale half way through its 0.5 s,
    // alpha at 0.25. At 1.5 s y is midway between 50 and -50, so 0.
    const struct {
        float at;
        Vec2 position;
        float scale, alpha;
    } samples[] = {
        {0.25f, {25, 12.5f}, 0.5f, 0.25f}, {0.5f, {50, 25}, 1, 0.5f},
        {1.0f, {100, 50}, 1, 1},           {1.5f, {100, 0}, 1, 1},
        {2.0f, {100, -50}, 1, 1},          {3.0f, {100, -50}, 1, 1},
    };
    ASSERT_TRUE(player->Play("Show"));
    EXPECT_EQ(Vec2(0, 0), Position());  // the first frame is there at once
    EXPECT_EQ(0, ScaleX());
    float now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        // Sample times count from the start of the clip, so only the difference is advanced. The
        // table must stay in ascending order, since a negative step runs no frames.
        Advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(s.position.x, Position().x, 1e-4f);
        EXPECT_NEAR(s.position.y, Position().y, 1e-4f);
        EXPECT_NEAR(s.scale, ScaleX(), 1e-4f);
        EXPECT_NEAR(s.alpha, Alpha(), 1e-4f);
        // Reaching the 2 s mark exactly already counts as finished.
        EXPECT_EQ(s.at < 2.0f, player->IsPlaying("Show"));
    }
}

TEST_F(UiAnimationPlayer, LoopingClipStartsOverAndPlayRestarts) {
    player->Play("Spin");
    Advance(2.5f);
    EXPECT_TRUE(player->IsPlaying("Spin"));
    // 2.5 s into a 2 s loop leaves 0.5 s of the second pass, half way to the key at x = 100.
    EXPECT_NEAR(0.5f, player->ClipTime(), 1e-4f);
    EXPECT_NEAR(50, Position().x, 1e-4f);

    player->Play("Show");  // switching clips starts the new one from its beginning
    EXPECT_EQ("Show", player->CurrentClip());
    EXPECT_EQ(Vec2(0, 0), Position());
}

TEST_F(UiAnimationPlayer, UnknownClipIsRefusedAndTheRunningOneGoesOn) {
    player->Play("Spin");
    Advance(0.5f);
    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_EQ("Spin", player->CurrentClip());
    EXPECT_NEAR(0.5f, player->ClipTime(), 1e-4f);
}

TEST_F(UiAnimationPlayer, GameTimeClipsWaitWhileTimeIsStoppedAndRealTimeOnesRunOn) {
    Time::SetTimeScale(0);
    player->Play("Show");
    Advance(1);
    EXPECT_EQ(Vec2(0, 0), Position());
    player->Play("Real");
    Advance(1);
    EXPECT_NEAR(100, Position().x, 1e-4f);
}

TEST_F(UiAnimationPlayer, ClipOnEnableReplaysEachTimeTheObjectIsShown) {
    player->playOnEnable = "Show";
    // The field is set after the player was added, so hiding and showing the panel brings about
    // the enable that starts the clip.
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_TRUE(player->IsPlaying("Show"));
    Advance(3);
    EXPECT_FALSE(player->IsPlaying());
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_TRUE(player->IsPlaying("Show"));
    EXPECT_EQ(Vec2(0, 0), Position());
}

TEST_F(UiAnimationPlayer, TracksDriveTheirTargetAndFadeItsGroupWhenItHasOne) {
    Object& sub = Box(panel, "Sub", {0, 0, 50, 50});
    auto* group = sub.AddComponent<CanvasGroup>();
    AnimationClip clip = SlideClip("Sub");
    // The target is set before push_back, which stores a copy of this local clip.
    clip.tracks[0].target = &sub;
    player->clips.push_back(clip);

    player->Play("Sub");
    Advance(0.5f);
    EXPECT_NEAR(50, sub.GetComponent<RectTransform>()->anchoredPosition.x, 1e-4f);
    EXPECT_NEAR(0.5f, group->alpha, 1e-4f);
    EXPECT_EQ(1, sub.GetComponent<Image>()->color.a);  // the group fades, not the colour
    EXPECT_EQ(Vec2(0, 0), Position());                 // the player's own object stays put
}

}  // namespace
}  // namespace ss::test
