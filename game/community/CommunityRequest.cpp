/*
 * Runs one request of a community script from form to outcome, leaving the script-specific parts
 * to virtual hooks. StartRequest launches LoginProcess, which posts the form, splits the answer
 * and ends either in Fail or in the success path. Both ends update finished_ and lastSucceeded_,
 * which other code can poll, and both clear isLogin, the success path only after a wait. The URL
 * must be in place before the routine reads it, so scripts with a configured endpoint call
 * ResolveConfiguredUrl beforehand.
 */
#include "game/community/CommunityRequest.h"

#include "game/community/CommunityIdentity.h"
#include "game/community/ShownText.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/toggle.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER_ABSTRACT(CommunityRequest, Behaviour) {
    c.Field("NextLevel", &CommunityRequest::NextLevel);
    c.Operation("LoginProcess", &CommunityRequest::LoginProcess);
}

namespace {
constexpr const char* kRememberKey = "UserName";
// Server text in the developer log: one line, and not a novel.
constexpr size_t kLoggedCharacters = 500;

// Looks at every ancestor as well, because the mark may sit on a parent object and not on the
// component or its own object.
bool BeingDestroyed(const Component& c) {
    if (c.IsDestroyed()) return true;
    for (const Object* o = &c.GetObject(); o; o = o->Parent())
        if (o->IsDestroyed()) return true;
    return false;
}
}  // namespace

std::string CommunityRequest::RichColor(const std::string& text, const std::string& color) {
    return "<color=" + color + ">" + text + "</color>";
}

std::string CommunityRequest::ServiceAddress(const std::string& path) {
    std::string base = Settings::GetString("community.url");
    if (base.empty()) return "";  // no service configured: the community features stay off
    // Exactly one slash is added when the base lacks it, so path should come without a leading
    // slash.
    if (base.back() != '/') base += '/';
    return base + path;
}

// Only the value is encoded; path and key go in as given. An empty address stays empty, so callers
// can still recognise that no service is configured.
std::string CommunityRequest::ServiceUrl(const std::string& path, const std::string& key,
                                         const std::string& value) {
    const std::string address = ServiceAddress(path);
    return address.empty() ? address : address + "?" + key + "=" + protocol::PercentEncode(value);
}

std::string CommunityRequest::MyidText() { return std::to_string(Prefs::GetInt("Myid")); }

// A URL already set wins over the settings. A path resolved while no service is configured leaves
// the URL empty, which LoginProcess treats as the features being off.
void CommunityRequest::ResolveConfiguredUrl(const char* className) {
    if (!LoginPHP_URL.empty()) return;
    const std::string endpoint = Settings::GetString(std::string("community.endpoints.") + className);
    if (endpoint.empty()) return;
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    const bool full = endpoint.rfind("http://", 0) == 0 || endpoint.rfind("https://", 0) == 0;
    LoginPHP_URL = full ? endpoint : ServiceAddress(endpoint);
}

// An answer without field 1 gives an empty string, which is still reported; only an override
// returning no value suppresses the report.
std::optional<std::string> CommunityRequest::SuccessStatus(const Fields& fields) const {
    return fields.size() > 1 ? fields[1] : std::string();
}

RoutineHandle CommunityRequest::StartRequest() {
    const RoutineHandle h = StartRoutine(LoginProcess());
    // OnDisable stops the routine through this handle, so it is stored only for scripts that clean
    // up that way.
    if (GetShape().keeps) corot = h;
    return h;
}

void CommunityRequest::OnCreate() {
    if (mToggle) mToggle->SetIsOn(!Prefs::GetString(kRememberKey).empty());
}

// Copies the toggle every frame, so KeepMe holds the player's latest choice when a request
// succeeds.
void CommunityRequest::OnFrame() {
    if (mToggle) KeepMe = mToggle->isOn;
}

void CommunityRequest::OnDisable() {
    // An object already on its way out needs no second Destroy; the rest is for a script that is
    // merely disabled.
    if (!GetShape().keeps || BeingDestroyed(*this)) return;
    if (corot) StopRoutine(corot);
    corot = {};
    GetWorld().Destroy(*this);
}

// With warn false an empty log text writes nothing. The flags and the counter are settled before
// AfterFailure, so an override sees the request as finished and may start another.
void CommunityRequest::Fail(const std::string& shown, const std::string& logged, bool warn) {
    if (warn)
        Log::Warn(logged);
    else if (!logged.empty())
        Log::Debug(logged);
    if (GetShape().reportsStatus) Report(shown);
    isLogin = false;
    lastSucceeded_ = false;
    ++finished_;
    AfterFailure();
}

Routine CommunityRequest::LoginProcess() {
    const Shape shape = GetShape();
    // A single check, not a loop: after one frame the request goes ahead even if the earlier one
    // is still out.
    if (shape.guarded && (isLogin || AlredyLogin)) co_await NextFrame();
    isLogin = true;
    if (shape.reportsStatus) Report(kStarting);

    // URL and form are taken before the wait for the answer, so changes to the script's fields
    // meanwhile do not affect this request.
    const std::string url = LoginPHP_URL;
    const Form form = BuildForm();
    if (url.empty()) {
        // No service in the settings: the community features are off, which is no news.
        Fail(kUnreachable, "", false);
        co_return;
    }
    const HttpHeaders headers = {{std::string(protocol::kSecretHeader), CommunityIdentity::Secret()}};
    const HttpResponse answer = co_await Http().PostForm(url, form, headers);
    if (!answer.error.empty() || answer.status < 200 || answer.status > 299) {
        // A service that is down fails every script at every load: say so once, then quietly.
        Log::WarnOnce("the community service at ", Settings::GetString("community.url"), " does not answer");
        Fail(kUnreachable, Class()->name + ": " + answer.ErrorText(), false);
        co_return;
    }
    const std::string& body = answer.body;
    BeforeSplit(body);
    const Fields fields = protocol::SplitAnswer(body);
    AfterSplit();
    const std::string logged = ShownText::Clean(body, kLoggedCharacters);
    if (!protocol::IsSuccess(fields)) {
        Fail(body, logged);
        co_return;
    }
    // The size test comes first, so Usable and OnSuccess may index every field below fieldsRead.
    // With the default of 2, a bare "Login Done" has one field and ends here as a failure.
    if (fields.size() < shape.fieldsRead || !Usable(fields)) {
        Fail(body, Class()->name + ": an answer this script cannot read: " + logged);
        co_return;
    }

    AlredyLogin = true;
    OnSuccess(fields);
    if (const std::optional<std::string> status = SuccessStatus(fields)) Report(*status);
    // Only a script with a remember-me toggle, or one told to remember, touches "UserName": the
    // others would wipe what a login form remembered on every start.
    if (mToggle || KeepMe) Prefs::SetString(kRememberKey, KeepMe ? UserValue(fields) : std::string());
    RaiseLogin(fields.size() > 1 ? fields[1] : std::string());
    AfterLoginEvent();
    // Set before the wait, so code polling the result sees the success one game second before
    // isLogin clears.
    lastSucceeded_ = true;
    ++finished_;
    co_await WaitGameSeconds(kAfterSuccessWait);
    isLogin = false;
    AfterSuccessWait();
}

}  // namespace ss
