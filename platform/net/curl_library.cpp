/*
 * Loads libcurl at run time and hands out one shared table of its entry points. Get and LoadAhead
 * both go through Opened, where the first caller does the work and others arriving meanwhile wait
 * for it. The outcome is kept, so a failed open is not tried again.
 */
#include "platform/net/curl_library.h"

#include <future>
#include <mutex>

#include "platform/core/shared_library.h"
#include "platform/log/log.h"

namespace ss {

namespace {

std::once_flag g_once;
CurlLibrary g_library;
bool g_opened = false;

}  // namespace

bool CurlLibrary::Open() {
    const SharedLibrary lib("libcurl.so.4");
    // The chain stops at the first false and leaves earlier pointers set, so g_opened, not a
    // non-null pointer, says whether the table is usable.
    return lib.IsOpen() && lib.Bind(globalInit, "curl_global_init") && lib.Bind(easyInit, "curl_easy_init") &&
           lib.Bind(easySetopt, "curl_easy_setopt") && lib.Bind(easyGetinfo, "curl_easy_getinfo") &&
           lib.Bind(easyCleanup, "curl_easy_cleanup") && lib.Bind(easyStrerror, "curl_easy_strerror") &&
           lib.Bind(slistAppend, "curl_slist_append") && lib.Bind(slistFreeAll, "curl_slist_free_all") &&
           lib.Bind(multiInit, "curl_multi_init") && lib.Bind(multiCleanup, "curl_multi_cleanup") &&
           lib.Bind(multiAddHandle, "curl_multi_add_handle") &&
           lib.Bind(multiRemoveHandle, "curl_multi_remove_handle") &&
           lib.Bind(multiPerform, "curl_multi_perform") && lib.Bind(multiPoll, "curl_multi_poll") &&
           lib.Bind(multiInfoRead, "curl_multi_info_read");
}

bool CurlLibrary::Opened() {
    std::call_once(g_once, [] {
        g_opened = g_library.Open();
        // curl_global_init is not thread-safe in every build of libcurl: it runs here, once.
        if (g_opened) g_opened = g_library.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return g_opened;
}

const CurlLibrary* CurlLibrary::Get() {
    if (Opened()) return &g_library;
    Log::WarnOnce("CurlLibrary: cannot open libcurl.so.4; the game runs without a network");
    return nullptr;
}

void CurlLibrary::LoadAhead() {
    // A future from std::async waits in its destructor; being static, it lets LoadAhead return at
    // once and starts one task however often it is called.
    static std::future<void> ahead = std::async(std::launch::async, [] { Opened(); });
}

}  // namespace ss
