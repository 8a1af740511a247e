#pragma once
// The one request template of the community service's scripts. Each script owns one endpoint:
// it prepares its address and form, runs LoginProcess, reads the answer (one line split at every
// comma, "Login Done" in field 0 for success) and reports to its status panel. The login words
// (LoginProcess, "Login...", the remember-me toggle) are the template's; most scripts fetch
// lists or single values.
//
// LoginProcess, step by step: a guarded script waits one frame while a request of its own is
// under way or once one has succeeded (it never stops a request); isLogin is set and "Login..."
// reported; the form is posted and the routine waits for the answer. A success (an answer with
// every field the script reads) sets AlredyLogin, does the script's work, reports its status,
// writes "UserName" where the script remembers its user, raises the panel's login event and
// waits one game second before clearing isLogin. Anything else (no connection, a time-out, an
// HTTP error, a failure answer, an answer too short for the script) logs a warning, reports the
// failure and clears isLogin; nothing is stored.
//
// Every request carries the install's secret (CommunityIdentity) in a header. Scripts that keep
// their routine in corot stop it and remove themselves from their object when disabled. Main
// thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/ui/toggle.h"

namespace ss {

class CommunityRequest : public Behaviour {
 public:
    using Form = std::vector<std::pair<std::string, std::string>>;
    using Fields = std::vector<std::string>;

    static constexpr const char* kLoginDone = "Login Done";
    static constexpr const char* kStarting = "Login...";
    // What a player sees when the service could not be reached or answered with an HTTP error.
    static constexpr const char* kUnreachable = "The community service cannot be reached";
    static constexpr float kAfterSuccessWait = 1;  // game seconds before isLogin clears

    std::string LoginPHP_URL;
    std::string NextLevel;
    bool KeepMe = false;
    Toggle* mToggle = nullptr;
    bool isLogin = false;
    bool AlredyLogin = false;
    RoutineHandle corot;

    // The request routine; the caller starts it (StartRequest does).
    Routine LoginProcess();
    static std::string RichColor(const std::string& text, const std::string& color);

    // How many of this script's requests have ended, and how the last one went.
    int RequestsFinished() const { return finished_; }
    bool LastSucceeded() const { return lastSucceeded_; }

    // The service address (settings "community.url") joined with a path; "" when no service is
    // configured, which leaves the community features off.
    static std::string ServiceAddress(const std::string& path);
    // address + path + "?" + key + "=" + the value percent-encoded.
    static std::string ServiceUrl(const std::string& path, const std::string& key, const std::string& value);
    // The stored "Myid" as decimal text.
    static std::string MyidText();

    // Scene fields that only some scripts let the scene set.
    template <class T>
    static void DescribeConfiguredUrl(ClassBuilder<T>& c) {
        c.Field("LoginPHP_URL", static_cast<std::string T::*>(&CommunityRequest::LoginPHP_URL));
    }
    template <class T>
    static void DescribeRememberMe(ClassBuilder<T>& c) {
        c.Field("KeepMe", static_cast<bool T::*>(&CommunityRequest::KeepMe));
        c.Field("mToggle", static_cast<Toggle * T::*>(&CommunityRequest::mToggle));
    }

 protected:
    struct Shape {
        bool guarded = false;       // step 1: wait a frame while busy or after a success
        bool keeps = false;         // holds its routine in corot; removed for good when disabled
        bool reportsStatus = true;  // "Login..." and failures go to its panel
        size_t fieldsRead = 2;      // answer fields a success reads, field 0 included
    };
    virtual Shape GetShape() const = 0;
    // The form, in order, built when the routine starts.
    virtual Form BuildForm() const = 0;
    // Step 6.3, on an answer that has every field the script reads.
    virtual void OnSuccess(const Fields& fields) = 0;
    // Step 6.4's text; none for scripts that show nothing.
    virtual std::optional<std::string> SuccessStatus(const Fields& fields) const;
    // What a success writes to "UserName" when KeepMe is set.
    virtual std::string UserValue(const Fields& fields) const = 0;
    // An answer the script cannot use even though it says success (my_id's id that is no number).
    virtual bool Usable(const Fields& /*fields*/) const { return true; }
    // Log hooks around the split, for the scripts' own diagnostic lines.
    virtual void BeforeSplit(const std::string& /*body*/) {}
    virtual void AfterSplit() {}
    virtual void AfterLoginEvent() {}   // step 6.7
    virtual void AfterSuccessWait() {}  // the end of step 6.8
    virtual void AfterFailure() {}      // the end of step 7

    // The panel's class-wide operations (RequestScript<Panel> forwards them).
    virtual void Report(const std::string& text) = 0;
    virtual void RaiseLogin(const std::string& name) = 0;

    // Starts LoginProcess, keeping it in corot where the script keeps one.
    RoutineHandle StartRequest();
    // For the scripts whose endpoint is configured: the scene's URL, else settings
    // "community.endpoints.<class>" (a full URL, or a path on the service address).
    void ResolveConfiguredUrl(const char* className);

    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;

 private:
    // Reports the failure; the log line is a warning, or a debug line when warn is false.
    void Fail(const std::string& shown, const std::string& logged, bool warn = true);

    int finished_ = 0;
    bool lastSucceeded_ = false;
};

}  // namespace ss
