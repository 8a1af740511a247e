#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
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
    if (static_cast<int64_t>(t->response.body.size() + n) > t->maxBodyBytes) {
        t->bodyTooLarge = true;
        return 0;
    }
    t->response.body.append(data, n);
    return n;
}

struct EasyExtras {
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

}  // namespace

HttpClient::HttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    std::vector<std::shared_ptr<HttpTransfer>> left = active_;
    for (auto& t : left) Remove(*t);
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpClient& Http() { return World::Current().GetSystem<HttpClient>(); }

std::string HttpClient::UrlEncode(const std::string& text) {
    std::string out;
    static const char* kHex = "0123456789ABCDEF";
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
        if (std::any_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            continue;
        t->headers.push_back(line);
    }
    std::string body;
    for (const auto& [name, value] : fields) {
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
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        t->response.error = "the HTTP client could not start a transfer";
        t->done = true;
        return HttpRequest(std::move(t));
    }
    auto* extras = new EasyExtras;
    // A body is sent at once; waiting for a "100 Continue" would only add a second of delay.
    extras->headers = curl_slist_append(nullptr, "Expect:");
    for (const std::string& line : t->headers)
        extras->headers = curl_slist_append(extras->headers, line.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, extras);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, extras->errorText);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, extras->headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(limits.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    // Compressed answers, in every coding curl can decode; the body (and its cap) is the decoded one.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    const std::string agent = "Somersault/" + Device::ApplicationVersion();
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    if (t->post) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->postBody.c_str());
    }
    t->easy = easy;
    t->client = this;
    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        t->client = nullptr;
        t->easy = nullptr;
        curl_slist_free_all(extras->headers);
        delete extras;
        curl_easy_cleanup(easy);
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
    while (waitForTransfers_ && !active_.empty()) {
        curl_multi_poll(Multi(multi_), nullptr, 0, kPollMilliseconds, nullptr);
        Perform();
    }
}

void HttpClient::Perform() {
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    CollectFinished();
}

void HttpClient::CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& t) { return t->easy == msg->easy_handle; });
        if (it == active_.end()) continue;
        const std::shared_ptr<HttpTransfer> keep = *it;
        Finish(*keep, static_cast<int>(msg->data.result));
    }
}

void HttpClient::Finish(HttpTransfer& t, int result) {
    CURL* easy = Easy(t.easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    if (result != CURLE_OK) {
        void* extras = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &extras);
        const char* detail = extras ? static_cast<EasyExtras*>(extras)->errorText : "";
        if (t.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED)
            t.response.error = "the answer is larger than " + std::to_string(t.maxBodyBytes) + " bytes";
        else
            t.response.error = *detail ? detail : curl_easy_strerror(static_cast<CURLcode>(result));
        t.response.body.clear();
    }
    Remove(t);
    t.done = true;
}

void HttpClient::Remove(HttpTransfer& t) {
    if (t.client != this) return;
    CURL* easy = Easy(t.easy);
    void* extras = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &extras);
    curl_multi_remove_handle(Multi(multi_), easy);
    curl_easy_cleanup(easy);
    if (auto* e = static_cast<EasyExtras*>(extras)) {
        curl_slist_free_all(e->headers);
        delete e;
    }
    t.easy = nullptr;
    t.client = nullptr;
    std::erase_if(active_, [&](const auto& p) { return p.get() == &t; });
}

}  // namespace ss
