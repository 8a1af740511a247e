#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

using UiRaycast = UiFixture;

TEST_F(UiRaycast, PicksTheTopmostTargetUnderThePointer) {
    // Built first but sorted above: canvas order beats hierarchy order.
    Object& overlay = MakeCanvas("Overlay", 1);
    Box(overlay, "Top", {800, 1600, 200, 200});

    Object& canvas = MakeCanvas("Canvas", 0);
    Box(canvas, "Back", {0, 0, 1080, 1920});
    Object& left = Box(canvas, "Left", {0, 0, 500, 500});
    Box(left, "Child", {0, 0, 100, 100});
    Box(canvas, "Over", {250, 0, 500, 500});  // a later sibling covering Left's right half
    Box(canvas, "Ghost", {0, 600, 500, 500}).GetComponent<Image>()->raycastTarget = false;
    Box(canvas, "Hidden", {500, 600, 500, 500}).SetActive(false);
    Box(canvas, "Off", {0, 1200, 500, 300}).GetComponent<Image>()->SetEnabled(false);
    Object& group = Box(canvas, "Group", {500, 1200, 500, 300});
    group.AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Box(group, "Inner", {0, 0, 100, 100});
    Placed(canvas, "Bare", {0, 1600, 300, 300});  // no graphic at all

    const struct {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{50, 50}, "Child"},    // deeper child over its parent
        {{100, 300}, "Left"},   //
        {{400, 50}, "Over"},    // later sibling over the earlier one and its child's row
        {{100, 700}, "Back"},   // raycastTarget off lets it through
        {{600, 700}, "Back"},   // inactive object
        {{100, 1300}, "Back"},  // disabled graphic
        {{550, 1250}, "Back"},  // group that does not block raycasts, children included
        {{100, 1700}, "Back"},  // rect without a graphic
        {{900, 1700}, "Top"},   // higher sort order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Object* hit = events().Raycast(c.point);
        ASSERT_NE(nullptr, hit);
        EXPECT_EQ(c.expected, hit->Name());
    }
    overlay.GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ("Back", events().Raycast({900, 1700})->Name());
}

using UiPointerDelivery = UiFixture;

TEST_F(UiPointerDelivery, PressDragAndReleaseReachEveryLiveReceiverOfTheObjectPressed) {
    std::vector<std::string> log;
    Object& canvas = MakeCanvas();
    Object& target = Box(canvas, "Target", {0, 0, 500, 500});
    Probe(target, log, "a");
    Probe(target, log, "b");
    Probe(target, log, "off").SetEnabled(false);
    Object& other = Box(canvas, "Other", {500, 0, 500, 500});
    Probe(other, log, "other");

    Press({100, 100});
    Drag({700, 100});     // over Other now: the drag still goes to Target
    Release({700, 100});  // released off Target: the release still reaches it
    EXPECT_EQ((std::vector<std::string>{"a:down", "b:down", "a:drag", "b:drag", "a:up", "b:up"}), log);
    EXPECT_EQ(nullptr, events().PressedObject());

    log.clear();
    Press({900, 900});  // nothing there: nothing pressed, so the release goes nowhere
    Release({700, 100});
    EXPECT_TRUE(log.empty());
}

TEST_F(UiPointerDelivery, PressedObjectThatGoesAwayGetsNothingMore) {
    const struct {
        const char* what;
        void (*change)(World&, Object&);
    } cases[] = {
        {"deactivated", [](World&, Object& o) { o.SetActive(false); }},
        {"parent deactivated", [](World&, Object& o) { o.Parent()->SetActive(false); }},
        {"destroyed", [](World& w, Object& o) { w.Destroy(o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        Object& canvas = MakeCanvas();
        Object& panel = Placed(canvas, "Panel", {0, 0, 1080, 1920});
        Object& target = Box(panel, "Target", {0, 0, 500, 500});
        Probe(target, log, "t");
        Press({100, 100});
        c.change(world(), target);
        Frame();
        Drag({120, 100});
        Release({120, 100});
        EXPECT_EQ((std::vector<std::string>{"t:down"}), log);
        world().Destroy(canvas);
        Frame();
    }
}

TEST_F(UiPointerDelivery, HitWithoutReceiversGoesToTheNearestAncestorWithOne) {
    std::vector<std::string> log;
    Object& canvas = MakeCanvas();
    Object& button = Box(canvas, "Button", {0, 0, 400, 200});
    Probe(button, log, "button");
    Object& label = Placed(button, "Label", {0, 0, 400, 200});
    label.AddComponent<Text>()->text = "PLAY";

    Press({200, 100});
    Release({200, 100});
    EXPECT_EQ((std::vector<std::string>{"button:down", "button:up"}), log);

    // A label that has a receiver of its own keeps the event.
    log.clear();
    Probe(label, log, "label");
    Press({200, 100});
    Release({200, 100});
    EXPECT_EQ((std::vector<std::string>{"label:down", "label:up"}), log);
}

}  // namespace
}  // namespace ss::test
