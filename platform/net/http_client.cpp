/*
 * Runs HTTP transfers side by side on one libcurl multi handle. Get and PostForm fill an
 * HttpTransfer and pass it to Start, which configures an easy handle, adds it to the multi handle
 * and lists the transfer in active_. Nothing is collected until Poll is called: it lets curl work,
 * then Finish fills in the response of each ended transfer and Remove frees its handle. A transfer
 * that cannot start comes back already done, with an error.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/net/curl_library.h"
#include "platform/net/http_limits.h"
#include "platform/net/http_transfer.h"

namespace ss {

namespace {

constexpr int kPollMilliseconds = 100;

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }
CURL* Easy(void* p) { return static_cast<CURL*>(p); }

long Milliseconds(double seconds) { return static_cast<long>(std::lround(seconds * 1000.0)); }

// Appends the answer to the transfer's body; more than the cap ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never exceeds the cap: with 90 bytes held and a cap of
    // 100, a chunk of 20 is refused whole. Returning less than n makes curl fail the transfer, and
    // Finish turns the flag into a readable error.
    if (static_cast<int64_t>(t->response.body.size() + n) > t->maxBodyBytes) {
        t->bodyTooLarge = true;
        return 0;
    }
    t->response.body.append(data, n);
    return n;
}

// Memory curl points into without copying, so it must outlive the easy handle. It travels as the
// handle's CURLOPT_PRIVATE pointer and is deleted in Remove, or in Start when the handle cannot be
// added.
struct EasyExtras {
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

}  // namespace

HttpClient::HttpClient() = default;

// opened_ is set before the attempt, so a failure sticks and later requests fail at once.
bool HttpClient::Open() {
    if (!opened_) {
        // libcurl is opened with the first request, not with the client: a world is made at
        // every start, and most starts send nothing in their first frames.
        opened_ = true;
        curl_ = CurlLibrary::Get();
        if (curl_) multi_ = curl_->multiInit();
    }
    return multi_ != nullptr;
}

void HttpClient::LoadAhead() { CurlLibrary::LoadAhead(); }

HttpClient::~HttpClient() {
    // A copy, because Remove erases from active_ while this loop runs. The easy handles have to go
    // before the multi handle is cleaned up.
    std::vector<std::shared_ptr<HttpTransfer>> left = active_;
    for (auto& t : left) Remove(*t);
    if (multi_) curl_->multiCleanup(Multi(multi_));
}

HttpClient& Http() { return World::Current().GetSystem<HttpClient>(); }

std::string HttpClient::UrlEncode(const std::string& text) {
    std::string out;
    static const char* kHex = "0123456789ABCDEF";
    // Unsigned, so bytes from 0x80 up still index kHex within 0 to 15. A space (0x20) becomes %20.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

HttpRequest HttpClient::Get(const std::string& url) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    return Start(std::move(t));
}

HttpRequest HttpClient::PostForm(const std::string& url, const FormFields& fields,
                                 const HttpHeaders& headers) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    for (const auto& [name, value] : headers) {
        const std::string line = name + ": " + value;
        // A line with a control character is left out without an error: a line break in a value
        // would otherwise start a header of its own.
        if (std::any_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            continue;
        t->headers.push_back(line);
    }
    std::string body;
    for (const auto& [name, value] : fields) {
        // Fields a=1 and b="x y" give a=1&b=x%20y.
        if (!body.empty()) body += '&';
        body += UrlEncode(name) + "=" + UrlEncode(value);
    }
    t->postBody = std::move(body);
    t->post = true;
    return Start(std::move(t));
}

HttpRequest HttpClient::Start(std::shared_ptr<HttpTransfer> t) {
    const HttpLimits limits = HttpLimits::FromSettings();
    t->maxBodyBytes = limits.maxBodyBytes;
    CURL* easy = Open() ? curl_->easyInit() : nullptr;
    if (!easy) {
        t->response.error = "the HTTP client could not start a transfer";
        t->done = true;
        return HttpRequest(std::move(t));
    }
    auto* extras = new EasyExtras;
    // A body is sent at once; waiting for a "100 Continue" would only add a second of delay.
    extras->headers = curl_->slistAppend(nullptr, "Expect:");
    for (const std::string& line : t->headers)
        extras->headers = curl_->slistAppend(extras->headers, line.c_str());
    curl_->easySetopt(easy, CURLOPT_URL, t->url.c_str());
    curl_->easySetopt(easy, CURLOPT_PRIVATE, extras);
    curl_->easySetopt(easy, CURLOPT_ERRORBUFFER, extras->errorText);
    curl_->easySetopt(easy, CURLOPT_HTTPHEADER, extras->headers);
    curl_->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A limit of 0 or less turns redirects off, so -1, which curl reads as unlimited, has no
    // effect.
    curl_->easySetopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_->easySetopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
    curl_->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeoutSeconds));
    curl_->easySetopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(limits.timeoutSeconds));
    // Lets curl refuse an answer whose announced size is over the cap; WriteBody catches those
    // that announce none or grow when decoded.
    curl_->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    // Compressed answers, in every coding curl can decode; the body (and its cap) is the decoded one.
    curl_->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_->easySetopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // A raw pointer: the reference in active_ keeps the transfer alive until Remove has freed the
    // handle.
    curl_->easySetopt(easy, CURLOPT_WRITEDATA, t.get());
    const std::string agent = "Somersault/" + Device::ApplicationVersion();
    curl_->easySetopt(easy, CURLOPT_USERAGENT, agent.c_str());
    if (t->post) {
        // curl does not copy POSTFIELDS, so postBody must stay unchanged while the transfer runs.
        // The agent string above may be local, since curl copies that one.
        curl_->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        curl_->easySetopt(easy, CURLOPT_POSTFIELDS, t->postBody.c_str());
    }
    t->easy = easy;
    t->client = this;
    // The transfer is not in active_ yet, so everything is undone here by hand; a null client
    // makes a later Remove do nothing.
    if (curl_->multiAddHandle(Multi(multi_), easy) != CURLM_OK) {
        t->client = nullptr;
        t->easy = nullptr;
        curl_->slistFreeAll(extras->headers);
        delete extras;
        curl_->easyCleanup(easy);
        t->response.error = "the HTTP client could not start a transfer";
        t->done = true;
        return HttpRequest(std::move(t));
    }
    active_.push_back(t);
    return HttpRequest(std::move(t));
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    Perform();
    // With waitForTransfers_ set, Poll returns only once active_ is empty; each wait lasts at most
    // kPollMilliseconds and ends sooner on network activity.
    while (waitForTransfers_ && !active_.empty()) {
        curl_->multiPoll(Multi(multi_), nullptr, 0, kPollMilliseconds, nullptr);
        Perform();
    }
}

void HttpClient::Perform() {
    int running = 0;
    curl_->multiPerform(Multi(multi_), &running);
    CollectFinished();
}

void HttpClient::CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_->multiInfoRead(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& t) { return t->easy == msg->easy_handle; });
        if (it == active_.end()) continue;
        // Remove erases the entry in active_, which may be the last other reference, and Finish
        // still writes to the transfer after that.
        const std::shared_ptr<HttpTransfer> keep = *it;
        // The result is passed by value because msg does not outlive the removal of its handle.
        Finish(*keep, static_cast<int>(msg->data.result));
    }
}

void HttpClient::Finish(HttpTransfer& t, int result) {
    CURL* easy = Easy(t.easy);
    // Stays 0 when no HTTP answer arrived. A 404 is not a curl failure here: it leaves error unset
    // and keeps its body.
    long status = 0;
    curl_->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    if (result != CURLE_OK) {
        // The error text lives in the extras, so it is read before Remove deletes them.
        void* extras = nullptr;
        curl_->easyGetinfo(easy, CURLINFO_PRIVATE, &extras);
        const char* detail = extras ? static_cast<EasyExtras*>(extras)->errorText : "";
        if (t.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED)
            t.response.error = "the answer is larger than " + std::to_string(t.maxBodyBytes) + " bytes";
        else
            t.response.error = *detail ? detail : curl_->easyStrerror(static_cast<CURLcode>(result));
        // Drops a partial body, so a failed transfer does not pass for a short answer.
        t.response.body.clear();
    }
    Remove(t);
    t.done = true;
}

void HttpClient::Remove(HttpTransfer& t) {
    // client marks a transfer as held by this client; one never added or already removed is
    // skipped, so a second call does no harm.
    if (t.client != this) return;
    CURL* easy = Easy(t.easy);
    void* extras = nullptr;
    // The extras pointer is fetched while the handle still exists, and the header list is freed
    // only after the cleanup, as curl may use it until then.
    curl_->easyGetinfo(easy, CURLINFO_PRIVATE, &extras);
    curl_->multiRemoveHandle(Multi(multi_), easy);
    curl_->easyCleanup(easy);
    if (auto* e = static_cast<EasyExtras*>(extras)) {
        curl_->slistFreeAll(e->headers);
        delete e;
    }
    t.easy = nullptr;
    t.client = nullptr;
    // Comes last because it may drop the final reference to t, unless the caller holds one as
    // CollectFinished and the destructor do.
    std::erase_if(active_, [&](const auto& p) { return p.get() == &t; });
}

}  // namespace ss
