/*
 * Builds the overlay's object tree in one go and hands out its parts. The accessors go through
 * Ensure, which runs Build when a weak reference in Parts is empty, as it is before the first use
 * and after Reset. Build puts the tree together with Stretch, Place, Label and CloseButton, leaves
 * the banner, ad and debugger inactive for their users to show, and fills Parts as its last step.
 */
#include "platform/sdk/sdk_overlay.h"

#include "platform/core/binding.h"
#include "platform/core/object.h"
#include "platform/core/statics.h"
#include "platform/core/weak_ref.h"
#include "platform/core/world.h"
#include "platform/sdk/mediation_debugger.h"
#include "platform/sdk/test_ad_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace ss {
namespace {

// Layout of the overlay, in canvas units of the 1080 x 1920 design.
constexpr float kBannerHeight = 170;
constexpr float kCloseWidth = 240;
constexpr float kCloseHeight = 110;
constexpr float kMargin = 40;
constexpr float kTitleHeight = 160;
constexpr float kDebuggerWidth = 960;
constexpr float kDebuggerHeight = 1100;
constexpr Color kAdBackground{0.08f, 0.08f, 0.12f, 1.0f};
constexpr Color kPanelBackground{0.15f, 0.15f, 0.2f, 0.95f};
constexpr Color kButtonColour{0.9f, 0.9f, 0.9f, 1.0f};
constexpr Color kButtonText{0.1f, 0.1f, 0.1f, 1.0f};

// References are weak because this static outlives the objects, which belong to a World; an
// emptied one tells Ensure to build again.
struct Parts {
    WeakRef<Object> root;
    WeakRef<Object> banner;
    WeakRef<Text> bannerText;
    WeakRef<TestAdScreen> ad;
    WeakRef<MediationDebugger> debugger;
};

Parts& P() {
    static Parts p;
    return p;
}

// Fills the parent, less the inset on both sides: an inset of 40 gives a sizeDelta of -80, so the
// rect is 80 units narrower and lower than its parent.
RectTransform& Stretch(Object& o, float inset = 0) {
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = Vec2{0, 0};
    rt->anchorMax = Vec2{1, 1};
    rt->sizeDelta = Vec2{-2 * inset, -2 * inset};
    return *rt;
}

// A rect of a fixed size hung from a point of the parent (fractions, y up).
RectTransform& Place(Object& o, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
    auto* rt = o.AddComponent<RectTransform>();
    // Using one point as both anchor and pivot lines up the same point of child and parent. With
    // (1, 1) the top right corners meet, and an offset of (-40, -40) then moves the child inwards.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = offset;
    return *rt;
}

Text& Label(Object& parent, const std::string& name, const std::string& text, int size, TextAlignment align) {
    Object& o = parent.GetWorld().CreateObject(name, &parent);
    Stretch(o);
    auto* t = o.AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->raycastTarget = false;  // presses go to what the label sits on
    return *t;
}

Object& CloseButton(Object& parent, Vec2 anchor, Vec2 offset, const std::string& component) {
    Object& o = parent.GetWorld().CreateObject("Close", &parent);
    Place(o, anchor, Vec2{kCloseWidth, kCloseHeight}, offset);
    o.AddComponent<Image>()->color = kButtonColour;
    auto* button = o.AddComponent<Button>();
    // The press is bound by name: the component must be registered as given here and offer an
    // operation "Close", as TestAdScreen and MediationDebugger do. Renaming either one there
    // breaks the button without a compile error.
    Binding close;
    close.target = &parent;
    close.component = component;
    close.operation = "Close";
    button->onClick.push_back(close);
    Label(o, "Label", "Close", 44, TextAlignment::MiddleCenter).color = kButtonText;
    return o;
}

void Build() {
    World& w = World::Current();
    Object& root = w.CreateObject(SdkOverlay::kRootName);
    w.KeepAcrossLoads(root);
    root.AddComponent<Canvas>()->sortOrder = SdkOverlay::kSortOrder;
    Stretch(root);

    Object& banner = w.CreateObject("Banner", &root);
    // Hangs from the middle of the top edge, as wide as the design and kBannerHeight tall.
    Place(banner, Vec2{0.5f, 1}, Vec2{CanvasScaler::kDesignResolution.x, kBannerHeight});
    banner.AddComponent<Image>()->color = Color::Black();
    Text& bannerText = Label(banner, "Label", "Test banner", 48, TextAlignment::MiddleCenter);
    banner.SetActive(false);

    Object& ad = w.CreateObject("TestAd", &root);
    Stretch(ad);
    ad.AddComponent<Image>()->color = kAdBackground;  // covers the game: presses stay on the ad
    auto* screen = ad.AddComponent<TestAdScreen>();
    screen->title = &Label(ad, "Title", "", 72, TextAlignment::MiddleCenter);
    // Below the close button, across the screen.
    if (auto* rt = screen->title->GetObject().GetComponent<RectTransform>()) {
        // Label stretched this rect over the whole ad; these lines replace that with a band along
        // the top edge.
        rt->anchorMin = Vec2{0, 1};
        rt->anchorMax = Vec2{1, 1};
        rt->pivot = Vec2{0.5f, 1};
        rt->sizeDelta = Vec2{-2 * kMargin, kTitleHeight};
        // The close button starts 40 below the top and is 110 high, so it ends at 150. The title
        // starts at 2 * 40 + 110 = 190, which leaves another margin of 40 between them.
        rt->anchoredPosition = Vec2{0, -(2 * kMargin + kCloseHeight)};
    }
    screen->countdown = &Label(ad, "Countdown", "", 56, TextAlignment::MiddleCenter);
    screen->closeButton = &CloseButton(ad, Vec2{1, 1}, Vec2{-kMargin, -kMargin}, "TestAdScreen");
    ad.SetActive(false);

    Object& dbg = w.CreateObject("MediationDebugger", &root);
    Place(dbg, Vec2{0.5f, 0.5f}, Vec2{kDebuggerWidth, kDebuggerHeight});
    dbg.AddComponent<Image>()->color = kPanelBackground;
    auto* debugger = dbg.AddComponent<MediationDebugger>();
    Object& body = w.CreateObject("Body", &dbg);
    Stretch(body, kMargin);
    auto* lines = body.AddComponent<Text>();
    lines->fontSize = 36;
    lines->alignment = TextAlignment::UpperLeft;
    lines->raycastTarget = false;
    // Refresh does nothing while this pointer is null, so the text must be set before the panel is
    // shown.
    debugger->lines = lines;
    CloseButton(dbg, Vec2{0.5f, 0}, Vec2{0, kMargin}, "MediationDebugger");
    dbg.SetActive(false);

    Parts& p = P();
    p.root = &root;
    p.banner = &banner;
    p.bannerText = &bannerText;
    p.ad = screen;
    p.debugger = debugger;
}

Parts& Ensure() {
    // One empty reference is enough to build the full set again, so the parts handed out come from
    // the same Build.
    if (!P().root || !P().ad || !P().debugger || !P().banner || !P().bannerText) Build();
    return P();
}

}  // namespace

SS_STATIC_RESET(SdkOverlay) { SdkOverlay::Reset(); }

// The three accessors dereference without a check because Ensure has just made sure the references
// are set.
Object& SdkOverlay::Banner() { return *Ensure().banner.Get(); }
TestAdScreen& SdkOverlay::AdScreen() { return *Ensure().ad.Get(); }
MediationDebugger& SdkOverlay::Debugger() { return *Ensure().debugger.Get(); }

// Tests the same five references as Ensure but never builds, so asking has no side effect. Keep
// the two lists in step when adding a part.
bool SdkOverlay::Built() {
    const Parts& p = P();
    return p.root && p.ad && p.debugger && p.banner && p.bannerText;
}

// Forgets the references only and destroys no object; the next accessor call builds a new overlay.
void SdkOverlay::Reset() { P() = Parts{}; }

}  // namespace ss
