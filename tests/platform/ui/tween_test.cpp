/*
 * Checks the easing curves by themselves, then Tween components driven by world frames. The
 * fixture's tweens move a box from x = 0 to 100 in one second, so x reads as eased progress in
 * percent. Tests set the fields, start the tween directly, by id or by showing its object, then
 * advance in quarter-second frames and read the property and the playing state.
 */
#include "platform/ui/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/time.h"
#include "platform/ui/ease.h"
#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

TEST(UiEasing, CurvesKeepTheirEndsAndShape) {
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and its second half mirrors that. OutSine at a
    // third is the sine of 30 degrees. OutBounce first touches 1 at 1 / 2.75. The last two rows
    // show that time outside 0 to 1 is clamped.
    const struct {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::OutBounce, 1 / 2.75f, 1},
        {Ease::Linear, 2, 1},
        {Ease::Linear, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_NEAR(c.expected, Easing::Apply(c.ease, c.t), 1e-4f);
    }
    // Only the input may be clamped: cutting the result off at 1 would lose the overshoot that
    // OutBack is meant to have.
    bool overshoots = false;
    // Runs over the enum's numbers up to OutElastic, so a curve placed after that one would not be
    // reached.
    for (int e = 0; e <= static_cast<int>(Ease::OutElastic); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(0, Easing::Apply(static_cast<Ease>(e), 0), 1e-5f);
        EXPECT_NEAR(1, Easing::Apply(static_cast<Ease>(e), 1), 1e-5f);
        if (static_cast<Ease>(e) == Ease::OutBack)
            for (float t = 0; t < 1; t += 0.05f)
                overshoots = overshoots || Easing::Apply(Ease::OutBack, t) > 1;
    }
    EXPECT_TRUE(overshoots);
}

class UiTween : public UiFixture {
 protected:
    UiTween() : canvas(MakeCanvas()) {}
    // Returns the tween set up but not started, so a test can still change ease, loops or id
    // before playing it.
    Tween& MoveTween(const std::string& name, float delay = 0) {
        Object& o = Box(canvas, name, {0, 0, 100, 100});
        auto* t = o.AddComponent<Tween>();
        t->kind = TweenKind::Move;
        t->from = {0, 0, 0};
        t->to = {100, 0, 0};
        t->duration = 1;
        t->delay = delay;
        return *t;
    }
    static float X(const Tween& t) { return t.GetObject().GetComponent<RectTransform>()->anchoredPosition.x; }
    void Advance(float seconds) {
        // Whole quarter-second frames only; the times in the tables are multiples of 0.25, so each
        // falls on a frame end.
        for (; seconds > 1e-6f; seconds -= 0.25f) Frame(0.25);
    }

    Object& canvas;
};

TEST_F(UiTween, PlaysAfterItsDelayThroughItsEaseAndStopsAtTheEnd) {
    Tween& linear = MoveTween("Linear", 0.5f);
    Tween& eased = MoveTween("Eased", 0.5f);
    eased.ease = Ease::InQuad;
    linear.Restart();
    eased.Restart();
    // The move runs from 0.5 to 1.5 s. At 1.25 s progress is 0.75, which gives 75 linearly and
    // 0.75 * 0.75 = 56.25 for InQuad.
    const struct {
        float at, linear, eased;
    } samples[] = {{0.25f, 0, 0},       {0.5f, 0, 0},     {1.0f, 50, 25},
                   {1.25f, 75, 56.25f}, {1.5f, 100, 100}, {2.0f, 100, 100}};
    float now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        Advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(s.linear, X(linear), 1e-3f);
        EXPECT_NEAR(s.eased, X(eased), 1e-3f);
        EXPECT_EQ(s.at < 1.5f, linear.IsPlaying());
    }
    EXPECT_TRUE(linear.IsComplete());
}

TEST_F(UiTween, LoopsRestartOrRunBackAndForth) {
    // A yoyo runs backwards in each second cycle: 1.25 s is a quarter into the way back, so 100 -
    // 25 = 75. At 7.25 s the eighth cycle is running, also backwards, hence 75 again. An odd count
    // ends on a forward cycle and so at 100.
    const struct {
        const char* what;
        int loops;
        LoopType type;
        float at, expected;
        bool playing;
    } cases[] = {
        {"second cycle starts over", 2, LoopType::Restart, 1.25f, 25, true},
        {"two cycles end at the end", 2, LoopType::Restart, 2.5f, 100, false},
        {"yoyo comes back", 2, LoopType::Yoyo, 1.25f, 75, true},
        {"even yoyo ends where it began", 2, LoopType::Yoyo, 2.5f, 0, false},
        {"odd yoyo ends at the end", 3, LoopType::Yoyo, 3.5f, 100, false},
        {"forever yoyo keeps going", -1, LoopType::Yoyo, 7.25f, 75, true},
        {"zero loops means once", 0, LoopType::Restart, 1.25f, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tween& t = MoveTween(c.what);
        t.loops = c.loops;
        t.loopType = c.type;
        t.Restart();
        Advance(c.at);
        EXPECT_NEAR(c.expected, X(t), 1e-3f);
        EXPECT_EQ(c.playing, t.IsPlaying());
        world().Destroy(t.GetObject());
    }
}

TEST_F(UiTween, RestartGoesBackToTheStartPlayResumesOrStartsAgain) {
    Tween& t = MoveTween("Pop", 0.5f);
    t.Restart();
    Advance(1);
    ASSERT_NEAR(50, X(t), 1e-3f);
    t.Restart();  // from the very start, delay included
    EXPECT_EQ(0, X(t));
    Advance(0.75f);
    // 0.75 s less the 0.5 s delay leaves 0.25 s of movement; had the delay been skipped, x would
    // be 75.
    EXPECT_NEAR(25, X(t), 1e-3f);

    t.Play();  // already running: goes on
    t.Pause();
    Advance(1);
    EXPECT_NEAR(25, X(t), 1e-3f);
    t.Play();  // paused: resumes
    Advance(0.25f);
    EXPECT_NEAR(50, X(t), 1e-3f);
    Advance(1);
    ASSERT_TRUE(t.IsComplete());
    t.Play();  // finished: plays again from the start
    EXPECT_TRUE(t.IsPlaying());
    // The start value is written by Play itself, before another frame runs.
    EXPECT_EQ(0, X(t));
}

TEST_F(UiTween, ByIdReachesEveryActiveTweenWithThatId) {
    Tween& a = MoveTween("A");
    Tween& b = MoveTween("B");
    Tween& hidden = MoveTween("Hidden");
    Tween& other = MoveTween("Other");
    a.id = b.id = hidden.id = "cxz";
    other.id = "zzz";
    hidden.GetObject().SetActive(false);

    // Three tweens share the id, but the one on the inactive object is neither started nor
    // counted.
    EXPECT_EQ(2, Tween::PlayById("cxz"));
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying());
    EXPECT_FALSE(other.IsPlaying());

    Advance(0.5f);
    // The count covers the tweens reached, including those that were running already.
    EXPECT_EQ(2, Tween::PlayById("cxz"));  // running ones go on
    EXPECT_NEAR(50, X(a), 1e-3f);
    EXPECT_EQ(2, Tween::RestartById("cxz"));
    EXPECT_EQ(0, X(a));
    EXPECT_EQ(0, Tween::PlayById("nope"));
}

TEST_F(UiTween, UnscaledTweensRunWhileTimeIsStopped) {
    Tween& game = MoveTween("Game");
    Tween& real = MoveTween("Real");
    real.unscaledTime = true;
    game.Restart();
    real.Restart();
    Time::SetTimeScale(0);
    Advance(0.5f);
    EXPECT_EQ(0, X(game));
    EXPECT_NEAR(50, X(real), 1e-3f);
}

TEST_F(UiTween, AutoplayRestartsEachTimeTheObjectIsShown) {
    Tween& t = MoveTween("Auto");
    // Set after the component was added, so the object is hidden and shown to trigger the start.
    t.autoplay = true;
    t.GetObject().SetActive(false);
    t.GetObject().SetActive(true);
    Advance(0.5f);
    EXPECT_NEAR(50, X(t), 1e-3f);
    t.GetObject().SetActive(false);
    Advance(0.5f);  // inactive: stands still
    EXPECT_NEAR(50, X(t), 1e-3f);
    t.GetObject().SetActive(true);
    EXPECT_EQ(0, X(t));
}

TEST_F(UiTween, ScaleRotateAndFadeDriveTheirProperty) {
    Object& o = Box(canvas, "Badge", {0, 0, 100, 100});
    auto* scale = o.AddComponent<Tween>();
    scale->kind = TweenKind::Scale;
    scale->from = {1, 1, 1};
    scale->to = {2, 3, 1};
    auto* turn = o.AddComponent<Tween>();
    turn->kind = TweenKind::Rotate;
    turn->from = {0, 0, 0};
    // The angles themselves are interpolated, giving 180 half way. Blending orientations would not
    // move at all, since 0 and 360 are the same one.
    turn->to = {0, 0, 360};  // a whole turn, not none
    auto* fade = o.AddComponent<Tween>();
    fade->kind = TweenKind::Fade;
    // A fade takes its alpha from the x component; y and z are left at zero.
    fade->from = {1, 0, 0};
    fade->to = {0, 0, 0};
    // Three tweens on one object run side by side, each on its own property.
    for (Tween* t : {scale, turn, fade}) t->Restart();
    Advance(0.5f);
    EXPECT_NEAR(1.5f, o.GetTransform().LocalScale().x, 1e-4f);
    EXPECT_NEAR(2.0f, o.GetTransform().LocalScale().y, 1e-4f);
    EXPECT_NEAR(180, o.GetTransform().LocalEulerAngles().z, 1e-2f);
    EXPECT_NEAR(0.5f, o.GetComponent<Image>()->color.a, 1e-4f);
}

}  // namespace
}  // namespace ss::test
