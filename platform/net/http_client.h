#pragma once
// The engine's HTTP client: GET and URL-encoded form POST on one non-blocking transfer set,
// driven once per frame just before routines resume, so a routine awaiting a request resumes in
// the frame its transfer finished. Every request runs under HttpLimits (time-outs, a body cap,
// a few http/https redirects), with TLS peers and host names verified; a failure is an error in
// the response, never an exception or a hang.
//
// Runs that simulate their clock (headless, the bot, tests) wait in that frame until every
// transfer in flight has finished, each within its time-out, so simulated time never passes
// while a request is out and a run against a real server gives the same frames every time.
// The windowed game turns that off and only polls. Owned by the World; main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/net/http_request.h"

namespace ss {

class CurlLibrary;
struct HttpTransfer;

using FormFields = std::vector<std::pair<std::string, std::string>>;
// Extra request headers, name and value; a header with a line break or other control character
// is left out, so no value can add headers of its own.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient : public EngineSystem {
 public:
    HttpClient();
    ~HttpClient() override;

    HttpRequest Get(const std::string& url);
    // The fields go URL-encoded in the given order as application/x-www-form-urlencoded.
    HttpRequest PostForm(const std::string& url, const FormFields& fields, const HttpHeaders& headers = {});

    // True (the default): each frame waits for the transfers in flight; false: only polls.
    void SetWaitForTransfers(bool wait) { waitForTransfers_ = wait; }
    bool WaitsForTransfers() const { return waitForTransfers_; }
    size_t InFlight() const { return active_.size(); }

    // Drives the transfers and finishes the ones that are over. The frame calls it.
    void Poll();
    void BeforeRoutines() override { Poll(); }
    // Before time advances: waits for what the last frame started, when waiting at all.
    void FrameBegin() override {
        if (waitForTransfers_) Poll();
    }

    // Removes a transfer without finishing it (its request went away).
    void Remove(HttpTransfer& transfer);
    static std::string UrlEncode(const std::string& text);
    // Opens libcurl on another thread, ahead of the first request (see CurlLibrary).
    static void LoadAhead();

 private:
    HttpRequest Start(std::shared_ptr<HttpTransfer> transfer);
    // Opens libcurl and the multi handle once; false without them.
    bool Open();
    void Perform();
    void CollectFinished();
    void Finish(HttpTransfer& transfer, int result);

    const CurlLibrary* curl_ = nullptr;  // null without libcurl: requests then fail at once
    void* multi_ = nullptr;
    bool opened_ = false;
    std::vector<std::shared_ptr<HttpTransfer>> active_;
    bool waitForTransfers_ = true;
};

// The running World's client.
HttpClient& Http();

}  // namespace ss
