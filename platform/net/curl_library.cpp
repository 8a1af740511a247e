#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <future>
#include <mutex>

#include "platform/log/log.h"

namespace ss {

namespace {

std::once_flag g_once;
CurlLibrary g_library;
bool g_opened = false;

template <class F>
bool Bind(void* handle, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

}  // namespace

bool CurlLibrary::Open() {
    // Kept open for the life of the process, as a linked library would be.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    return Bind(handle, globalInit, "curl_global_init") && Bind(handle, easyInit, "curl_easy_init") &&
           Bind(handle, easySetopt, "curl_easy_setopt") && Bind(handle, easyGetinfo, "curl_easy_getinfo") &&
           Bind(handle, easyCleanup, "curl_easy_cleanup") &&
           Bind(handle, easyStrerror, "curl_easy_strerror") &&
           Bind(handle, slistAppend, "curl_slist_append") &&
           Bind(handle, slistFreeAll, "curl_slist_free_all") && Bind(handle, multiInit, "curl_multi_init") &&
           Bind(handle, multiCleanup, "curl_multi_cleanup") &&
           Bind(handle, multiAddHandle, "curl_multi_add_handle") &&
           Bind(handle, multiRemoveHandle, "curl_multi_remove_handle") &&
           Bind(handle, multiPerform, "curl_multi_perform") && Bind(handle, multiPoll, "curl_multi_poll") &&
           Bind(handle, multiInfoRead, "curl_multi_info_read");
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
    static std::future<void> ahead = std::async(std::launch::async, [] { Opened(); });
}

}  // namespace ss
