#pragma once
// libcurl, opened on first use instead of at program start: it and the libraries it needs take
// a while to load and are not needed before the first network call. LoadAhead opens it on
// another thread meanwhile.
//
// Names of the entry points follow curl's without the prefix (curl.h turns some of curl's own
// names into macros).
#include <curl/curl.h>

namespace ss {

class CurlLibrary {
 public:
    // The entry points, or null (logged once) when libcurl cannot be opened: then the game runs
    // without a network. Any thread.
    static const CurlLibrary* Get();
    // Opens it on another thread, for a Get to come.
    static void LoadAhead();

    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* easy) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiCleanup)(CURLM* multi) = nullptr;
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiPerform)(CURLM* multi, int* running) = nullptr;
    CURLMcode (*multiPoll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs,
                           int* numfds) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* left) = nullptr;

 private:
    static bool Opened();  // opens it once, without a log line
    bool Open();
};

}  // namespace ss
