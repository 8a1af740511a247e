/*
 * Simulates an ad network with timers and settings in place of a server. Load opens a slot per
 * format and ad unit and queues FinishLoad, which marks it filled or failed. Show uses up a filled
 * slot, starts the one Session that can be on screen and queues the steps that follow, and
 * CloseShownAd ends it. Format notifications go out through Notify, which records them and then
 * raises the matching event. Banners are separate: their calls change a map entry, and
 * RefreshBannerView redraws the shared view from the map. The state sits in a single State behind
 * S(), which Reset replaces.
 */
#include "platform/sdk/ad_service.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/sdk/mediation_debugger.h"
#include "platform/sdk/sdk_overlay.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/test_ad_screen.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace ss {
using nlohmann::json;

namespace {

constexpr const char* kService = "ads";
// Defaults for what the settings leave out; the settings file names them all.
constexpr float kDefaultInitDelay = 0.5f;   // real seconds
constexpr float kDefaultLoadDelay = 1.0f;   // real seconds
constexpr int kDefaultLoadErrorCode = 204;  // no fill
constexpr int kDefaultDisplayErrorCode = -23;
constexpr float kDefaultShowSeconds = 3.0f;  // headless interstitial
constexpr float kDefaultRewardSeconds = 5.0f;
constexpr float kDefaultCloseSeconds = 1.0f;  // headless, after the reward
constexpr const char* kRewardLabel = "reward";
constexpr int kRewardAmount = 1;

struct Slot {
    AdSlotState state;
};

// Lives on while the banner is hidden, so position and colour can be set before the first
// ShowBanner and are kept between showings.
struct BannerSlot {
    bool showing = false;
    BannerPosition position = BannerPosition::TopCenter;
    Color background = Color::Black();
};

// The timer ids are kept so that closing the ad can cancel what is still pending. rewardTimer
// stays 0 for an interstitial, and closeTimer stays 0 in an interactive run, where the player does
// the closing.
struct Session {
    ShownAd ad;
    bool displayedSent = false;
    uint64_t displayedTimer = 0;
    uint64_t rewardTimer = 0;
    uint64_t closeTimer = 0;
};

struct State {
    std::string sdkKey;
    bool initialized = false;
    // Counts only the calls made with a key. DescribeState uses it to tell "initialising" from
    // "not started".
    int initRequests = 0;
    SdkEvent<> onInitialized;
    AdFormatEvents interstitial;
    AdFormatEvents rewarded;
    std::map<std::string, Slot> slots;  // by "<format>/<ad unit>"
    std::map<std::string, BannerSlot> banners;
    // One session for both formats together, so an interstitial on screen also blocks a rewarded
    // ad.
    std::optional<Session> shown;
    bool debuggerShowing = false;
};

// Built on first use, so it does not depend on the order in which other files' statics are
// constructed.
State& S() {
    static State s;
    return s;
}

// The format is part of the key, so the same ad unit id used for both formats gets two independent
// slots: "a1" becomes "interstitial/a1" and "rewarded/a1".
std::string SlotKey(AdFormat f, const std::string& adUnitId) {
    return std::string(AdService::FormatName(f)) + "/" + adUnitId;
}

// Builds the dotted settings path, for example "ads.rewarded.loadDelay" for the rewarded format
// and "loadDelay".
std::string Setting(AdFormat f, const char* key) {
    return std::string("ads.") + AdService::FormatName(f) + "." + key;
}

AdFormatEvents& EventsOf(AdFormat f) { return f == AdFormat::Interstitial ? S().interstitial : S().rewarded; }

// "interstitial" + "Loaded" -> "interstitialLoaded"
std::string Name(AdFormat f, const char* what) { return std::string(AdService::FormatName(f)) + what; }

// The event is passed as a pointer to member, so one function serves both formats. An error code
// of 0 and an empty reward label count as absent and are left out of the record. Recording comes
// before Raise, so calls that handlers make in response are recorded after the notification that
// caused them.
void Notify(AdFormat f, const char* what, SdkEvent<const AdEvent&> AdFormatEvents::*event, const AdEvent& e) {
    json args = {{"adUnitId", e.adUnitId}};
    if (e.errorCode != 0) args["errorCode"] = e.errorCode;
    if (!e.rewardLabel.empty()) {
        args["label"] = e.rewardLabel;
        args["amount"] = e.rewardAmount;
    }
    SdkServices::RecordNotification(kService, Name(f, what), args);
    (EventsOf(f).*event).Raise(e);
}

// Runs from the timer that Load queued. The slot is looked up again because Reset may have emptied
// the map in the meantime; in that case nothing is notified.
void FinishLoad(AdFormat f, const std::string& adUnitId, bool fill, int errorCode) {
    auto it = S().slots.find(SlotKey(f, adUnitId));
    if (it == S().slots.end()) return;
    AdSlotState& st = it->second.state;
    // Cleared before Notify, so a handler of onLoadFailed can call Load again at once and have it
    // start a new load instead of being ignored as a duplicate.
    st.loading = false;
    if (fill) {
        st.loaded = true;
        st.lastErrorCode = 0;
        Notify(f, "Loaded", &AdFormatEvents::onLoaded, AdEvent{adUnitId});
    } else {
        st.lastErrorCode = errorCode;
        Notify(f, "LoadFailed", &AdFormatEvents::onLoadFailed, AdEvent{adUnitId, errorCode});
    }
}

// The call is recorded even when it starts nothing, so the record can hold more loads than the
// slot's own counter.
void Load(AdFormat f, const std::string& adUnitId) {
    SdkServices::RecordCall(kService, Name(f, "Load"), {{"adUnitId", adUnitId}});
    // The first load creates the slot, and from then on DescribeState lists the ad unit.
    Slot& slot = S().slots[SlotKey(f, adUnitId)];
    // The showing flag is not tested here, which is what lets the next ad load while the current
    // one is still on screen.
    if (slot.state.loading || slot.state.loaded) return;  // the running load or the loaded ad answers
    slot.state.loading = true;
    ++slot.state.loads;
    if (adUnitId.empty()) Log::Warn("ads: ", AdService::FormatName(f), " load without an ad unit id");
    // An empty id overrides the fill setting, but the failure still takes the normal route: it
    // arrives after loadDelay and carries loadErrorCode.
    const bool fill = !adUnitId.empty() && Settings::GetBool(Setting(f, "fill"), true);
    const int code = Settings::GetInt(Setting(f, "loadErrorCode"), kDefaultLoadErrorCode);
    const float delay = Settings::GetFloat(Setting(f, "loadDelay"), kDefaultLoadDelay);
    // The lambda holds copies of the id and the outcome, because the caller's string may be gone
    // when the timer fires and later changes to the settings must not affect this load.
    SdkClock::After(delay, SdkTime::Real, [f, adUnitId, fill, code] { FinishLoad(f, adUnitId, fill, code); });
}

// Uses find, so asking about an ad unit that was never loaded answers false without creating a
// slot for it.
bool Ready(AdFormat f, const std::string& adUnitId) {
    auto it = S().slots.find(SlotKey(f, adUnitId));
    const bool ready = it != S().slots.end() && it->second.state.loaded;
    SdkServices::RecordQuery(kService,
                             f == AdFormat::Interstitial ? "isInterstitialReady" : "isRewardedAdReady",
                             {{"adUnitId", adUnitId}}, ready);
    return ready;
}

// The notification goes through a zero-delay timer, so handlers do not run inside the caller's
// Show. The error code is read now, not when the timer fires.
void FailDisplay(AdFormat f, const std::string& adUnitId, const char* reason) {
    Log::Info("ads: ", AdService::FormatName(f), " display failed: ", reason);
    const int code = Settings::GetInt(Setting(f, "displayErrorCode"), kDefaultDisplayErrorCode);
    SdkClock::After(0, SdkTime::Real, [f, adUnitId, code] {
        Notify(f, "DisplayFailed", &AdFormatEvents::onDisplayFailed, AdEvent{adUnitId, code});
    });
}

// Reached from its own timer and also from GrantReward, ClickShownAd and CloseShownAd, which call
// it first so that "displayed" precedes their own notification. The flag lets only the first
// caller through.
void SendDisplayed() {
    if (!S().shown) return;
    Session& s = *S().shown;
    if (s.displayedSent) return;
    // Set before Notify, so a handler that closes or clicks the ad, and so comes back here, does
    // not send "displayed" twice.
    s.displayedSent = true;
    // Matters when another step got here ahead of the timer, which would otherwise still be
    // pending.
    SdkClock::Cancel(s.displayedTimer);
    Notify(s.ad.format, "Displayed", &AdFormatEvents::onDisplayed, AdEvent{s.ad.adUnitId});
}

// Gives the reward at most once per shown ad; the rewarded flag is set before the screen refresh
// and the notification, so Shown() already reports it during both.
void GrantReward() {
    if (!S().shown || S().shown->ad.rewarded) return;
    SendDisplayed();
    S().shown->ad.rewarded = true;
    const std::string adUnitId = S().shown->ad.adUnitId;
    if (SdkOverlay::Built()) SdkOverlay::AdScreen().Refresh();
    Notify(AdFormat::Rewarded, "ReceivedReward", &AdFormatEvents::onReceivedReward,
           AdEvent{adUnitId, 0, kRewardLabel, kRewardAmount});
}

void Show(AdFormat f, const std::string& adUnitId) {
    SdkServices::RecordCall(kService, Name(f, "Show"), {{"adUnitId", adUnitId}});
    State& st = S();
    // Tested before the slot is touched, so an ad refused because another one is up stays loaded
    // and can be shown later.
    if (st.shown) return FailDisplay(f, adUnitId, "another ad is on screen");
    auto it = st.slots.find(SlotKey(f, adUnitId));
    if (it == st.slots.end() || !it->second.state.loaded) return FailDisplay(f, adUnitId, "no ad loaded");
    it->second.state.loaded = false;  // a shown ad is used up; the next one must be loaded
    // Comes after the ad was marked as used, so a display that is set to fail still costs the
    // loaded ad, and a new load is needed before the next try.
    if (Settings::GetBool(Setting(f, "displayFails"), false)) return FailDisplay(f, adUnitId, "set to fail");

    it->second.state.showing = true;
    Session s;
    s.ad.format = f;
    s.ad.adUnitId = adUnitId;
    const bool interactive = SdkServices::Interactive();
    // A player watches in real seconds; a headless run plays the ad out on game time.
    s.ad.clock = interactive ? SdkTime::Real : SdkTime::Game;
    // Must be read from the same clock as the countdown, or the elapsed time worked out from it
    // would be meaningless.
    s.ad.shownAt = SdkClock::Now(s.ad.clock);
    if (f == AdFormat::Rewarded)
        s.ad.rewardSeconds = Settings::GetFloat(Setting(f, "rewardSeconds"), kDefaultRewardSeconds);
    // This stores a copy. The timer ids below have to be written to st.shown, because the local s
    // is not looked at again by the callbacks.
    st.shown = s;
    // Uses real time even in a headless run, unlike the reward and close timers, which follow the
    // ad's own clock.
    st.shown->displayedTimer = SdkClock::After(0, SdkTime::Real, SendDisplayed);
    if (f == AdFormat::Rewarded)
        st.shown->rewardTimer = SdkClock::After(s.ad.rewardSeconds, s.ad.clock, GrantReward);
    if (!interactive) {
        // For a rewarded ad the close delay is added to the reward delay: with the defaults, the
        // reward comes at 5 and the close at 5 + 1 = 6 game seconds. An interstitial closes at 3.
        const float closeAfter =
            f == AdFormat::Rewarded
                ? s.ad.rewardSeconds + Settings::GetFloat(Setting(f, "closeSeconds"), kDefaultCloseSeconds)
                : Settings::GetFloat(Setting(f, "showSeconds"), kDefaultShowSeconds);
        st.shown->closeTimer = SdkClock::After(closeAfter, s.ad.clock, AdService::CloseShownAd);
    }
    if (!World::Exists()) return;  // nothing to draw on; the notifications still follow
    TestAdScreen& screen = SdkOverlay::AdScreen();
    screen.GetObject().SetActive(true);
    screen.Refresh();
}

// All banners share one view. If several are showing, the last in the map's order by ad unit id
// wins: with "a" and "b" both showing, "b" is drawn, and hiding "b" brings "a" back.
void RefreshBannerView() {
    const BannerSlot* showing = nullptr;
    for (const auto& [id, b] : S().banners)
        if (b.showing) showing = &b;
    // With no banner to show and no overlay built there is no view to hide, so the overlay is left
    // alone.
    if (!World::Exists() || (!showing && !SdkOverlay::Built())) return;
    Object& view = SdkOverlay::Banner();
    view.SetActive(showing != nullptr);
    if (!showing) return;
    if (auto* image = view.GetComponent<Image>()) image->color = showing->background;
    if (auto* rt = view.GetComponent<RectTransform>()) {
        const float y = showing->position == BannerPosition::TopCenter ? 1.0f : 0.0f;
        // Anchors and pivot are the same point, (0.5, 1) for the top and (0.5, 0) for the bottom,
        // so with a zero offset the banner lies centred against that edge.
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2{0.5f, y};
        rt->anchoredPosition = Vec2{0, 0};
    }
}

// Looks up without inserting, so a mistyped id gives a warning and null instead of a new banner.
// The call argument only names the caller in the log.
BannerSlot* FindBanner(const std::string& adUnitId, const char* call) {
    auto it = S().banners.find(adUnitId);
    if (it != S().banners.end()) return &it->second;
    Log::Warn("ads: ", call, " for a banner that was not created: '", adUnitId, "'");
    return nullptr;
}

}  // namespace

// Lists the events by hand, so an event added to the struct must be added here too, or its
// handlers outlive their owner's removal.
void AdFormatEvents::RemoveAll(const void* owner) {
    onLoaded.RemoveAll(owner);
    onLoadFailed.RemoveAll(owner);
    onDisplayFailed.RemoveAll(owner);
    onDisplayed.RemoveAll(owner);
    onClicked.RemoveAll(owner);
    onHidden.RemoveAll(owner);
    onReceivedReward.RemoveAll(owner);
}

// ---------------------------------------------------------------- start-up

void AdService::SetSdkKey(const std::string& key) {
    S().sdkKey = key;
    // Only the length goes into the record, which keeps the key itself out of it.
    SdkServices::RecordCall(kService, "setSdkKey", {{"length", key.size()}});
}

// There is no check for an earlier start: each call with a key queues its own timer, so
// subscribers of OnSdkInitialized may be called more than once.
void AdService::InitializeSdk() {
    SdkServices::RecordCall(kService, "initialize");
    if (S().sdkKey.empty()) {
        // Without a key the service never starts; the game plays on without ads.
        Log::Warn("ads: no SDK key, the ad service stays uninitialised");
        return;
    }
    ++S().initRequests;
    SdkClock::After(Settings::GetFloat("ads.initDelay", kDefaultInitDelay), SdkTime::Real, [] {
        // Set before the event is raised, so a handler that calls GetVariableString already gets
        // the configured values.
        S().initialized = true;
        SdkServices::RecordNotification(kService, "sdkInitialized");
        S().onInitialized.Raise();
    });
}

bool AdService::IsInitialized() { return S().initialized; }
SdkEvent<>& AdService::OnSdkInitialized() { return S().onInitialized; }

std::string AdService::GetVariableString(const std::string& name, const std::string& defaultValue) {
    std::string value = defaultValue;
    const json& all = Settings::All();
    // Each level is checked before it is indexed, because indexing a const json object with a key
    // it lacks is undefined.
    if (S().initialized && all.contains("ads") && all["ads"].is_object() &&
        all["ads"].contains("remoteVariables")) {
        const json& vars = all["ads"]["remoteVariables"];
        // A value that is not a string is returned as its JSON text, so the number 3000 in the
        // settings reads as "3000".
        if (vars.is_object() && vars.contains(name))
            value = vars[name].is_string() ? vars[name].get<std::string>() : vars[name].dump();
    }
    SdkServices::RecordQuery(kService, "getVariableString", {{"name", name}, {"default", defaultValue}},
                             value);
    return value;
}

// ---------------------------------------------------------------- banner

void AdService::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    SdkServices::RecordCall(
        kService, "createBanner",
        {{"adUnitId", adUnitId},
         {"position", position == BannerPosition::TopCenter ? "TopCenter" : "BottomCenter"}});
    if (adUnitId.empty()) {
        Log::Warn("ads: banner without an ad unit id");
        return;
    }
    // For an id that already exists only the position changes; visibility and colour are kept. A
    // new banner starts hidden and black.
    BannerSlot& b = S().banners[adUnitId];
    b.position = position;
    RefreshBannerView();
}

void AdService::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    SdkServices::RecordCall(kService, "setBannerBackgroundColor",
                            {{"adUnitId", adUnitId}, {"color", {color.r, color.g, color.b, color.a}}});
    if (BannerSlot* b = FindBanner(adUnitId, "setBannerBackgroundColor")) {
        b->background = color;
        RefreshBannerView();
    }
}

// Does not hide other banners; RefreshBannerView decides which one is drawn.
void AdService::ShowBanner(const std::string& adUnitId) {
    SdkServices::RecordCall(kService, "showBanner", {{"adUnitId", adUnitId}});
    if (BannerSlot* b = FindBanner(adUnitId, "showBanner")) {
        b->showing = true;
        RefreshBannerView();
    }
}

void AdService::HideBanner(const std::string& adUnitId) {
    SdkServices::RecordCall(kService, "hideBanner", {{"adUnitId", adUnitId}});
    if (BannerSlot* b = FindBanner(adUnitId, "hideBanner")) {
        b->showing = false;
        RefreshBannerView();
    }
}

bool AdService::BannerCreated(const std::string& adUnitId) { return S().banners.count(adUnitId) > 0; }
bool AdService::BannerShowing(const std::string& adUnitId) {
    auto it = S().banners.find(adUnitId);
    return it != S().banners.end() && it->second.showing;
}
// An unknown id answers black, the same as a new banner's default, so use BannerCreated to tell
// the two apart.
Color AdService::BannerBackground(const std::string& adUnitId) {
    auto it = S().banners.find(adUnitId);
    return it != S().banners.end() ? it->second.background : Color::Black();
}

// ---------------------------------------------------------------- formats

void AdService::LoadInterstitial(const std::string& adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
bool AdService::IsInterstitialReady(const std::string& adUnitId) {
    return Ready(AdFormat::Interstitial, adUnitId);
}
void AdService::ShowInterstitial(const std::string& adUnitId) { Show(AdFormat::Interstitial, adUnitId); }
AdFormatEvents& AdService::InterstitialEvents() { return S().interstitial; }

void AdService::LoadRewardedAd(const std::string& adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
bool AdService::IsRewardedAdReady(const std::string& adUnitId) { return Ready(AdFormat::Rewarded, adUnitId); }
void AdService::ShowRewardedAd(const std::string& adUnitId) { Show(AdFormat::Rewarded, adUnitId); }
AdFormatEvents& AdService::RewardedEvents() { return S().rewarded; }

// ---------------------------------------------------------------- the ad on screen

const ShownAd* AdService::Shown() { return S().shown ? &S().shown->ad : nullptr; }

// Serves both the player's close and the headless timer. The session is cleared and the screen
// switched off before "hidden" goes out, so a handler may show the next ad straight away without
// being refused or having its screen hidden again.
void AdService::CloseShownAd() {
    State& st = S();
    if (!st.shown) return;
    SendDisplayed();  // the notifications keep their order even for an ad closed at once
    Session s = *st.shown;
    // This is what denies the reward when the ad is closed before its countdown ends.
    SdkClock::Cancel(s.rewardTimer);
    SdkClock::Cancel(s.closeTimer);
    st.shown.reset();
    auto it = st.slots.find(SlotKey(s.ad.format, s.ad.adUnitId));
    if (it != st.slots.end()) it->second.state.showing = false;
    if (SdkOverlay::Built()) SdkOverlay::AdScreen().GetObject().SetActive(false);
    Notify(s.ad.format, "Hidden", &AdFormatEvents::onHidden, AdEvent{s.ad.adUnitId});
}

void AdService::ClickShownAd() {
    if (!S().shown) return;
    SendDisplayed();
    // A copy, because a handler may close the ad and destroy the session while the notification is
    // being raised. Clicks are not limited to one: every press notifies.
    const ShownAd ad = S().shown->ad;
    Notify(ad.format, "Clicked", &AdFormatEvents::onClicked, AdEvent{ad.adUnitId});
}

// ---------------------------------------------------------------- developer panel

void AdService::ShowMediationDebugger() {
    SdkServices::RecordCall(kService, "showMediationDebugger");
    // Set even without a world, so MediationDebuggerShowing reports what was asked for, not
    // whether a panel is drawn.
    S().debuggerShowing = true;
    if (!World::Exists()) return;
    MediationDebugger& panel = SdkOverlay::Debugger();
    panel.GetObject().SetActive(true);
    panel.Refresh();
}

void AdService::HideMediationDebugger() {
    S().debuggerShowing = false;
    if (SdkOverlay::Built()) SdkOverlay::Debugger().GetObject().SetActive(false);
}

bool AdService::MediationDebuggerShowing() { return S().debuggerShowing; }

// Gives one SDK line, then a line per banner and per slot. A slot whose only load failed reads
// "interstitial/a1: not loaded, last load failed (204), loads 1".
std::vector<std::string> AdService::DescribeState() {
    const State& st = S();
    std::vector<std::string> lines;
    lines.push_back(std::string("SDK: ") +
                    (st.initialized    ? "initialised"
                     : st.initRequests ? "initialising"
                                       : "not started") +
                    ", key " +
                    (st.sdkKey.empty() ? "missing" : std::to_string(st.sdkKey.size()) + " characters"));
    for (const auto& [id, b] : st.banners)
        lines.push_back("banner " + id + ": " + (b.showing ? "showing" : "hidden"));
    for (const auto& [key, slot] : st.slots) {
        const AdSlotState& s = slot.state;
        // Several flags can be set at once, and the first match wins: an ad on screen reads
        // "showing" even when the next one is already loaded.
        std::string what = s.showing ? "showing" : s.loaded ? "ready" : s.loading ? "loading" : "not loaded";
        // While a new load runs, lastErrorCode still holds the previous failure, so it is
        // mentioned only when nothing is loading or loaded.
        if (!s.loaded && !s.loading && s.lastErrorCode != 0)
            what += ", last load failed (" + std::to_string(s.lastErrorCode) + ")";
        lines.push_back(key + ": " + what + ", loads " + std::to_string(s.loads));
    }
    if (st.slots.empty()) lines.push_back("no ad loaded yet");
    return lines;
}

// Returns a copy, with all defaults for an ad unit that was never loaded.
AdSlotState AdService::SlotState(AdFormat format, const std::string& adUnitId) {
    auto it = S().slots.find(SlotKey(format, adUnitId));
    return it != S().slots.end() ? it->second.state : AdSlotState{};
}

// These words are also part of the slot keys, the settings paths and the recorded names, so
// changing one cuts the format off from its settings.
const char* AdService::FormatName(AdFormat format) {
    return format == AdFormat::Interstitial ? "interstitial" : "rewarded";
}

// Assigns in place, so references from InterstitialEvents and RewardedEvents stay valid, but their
// subscribers are dropped along with the slots, banners and key.
void AdService::Reset() { S() = State{}; }

}  // namespace ss
