#pragma once
// The community scripts in a test world, against a real HTTP peer on loopback: either the real
// community service (in this process, on its own SQLite file) or a stand-in that answers each
// path with a given body, for the answers the real service never gives (broken, short, slow).
// The settings point the game at it; links the game opens are kept instead of reaching a browser.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "servers/community/community_service.h"
#include "servers/community/sqlite_community_store.h"
#include "support/loopback_server.h"
#include "support/test_world.h"

namespace ss::test {

// A peer that answers every POST by path; records what it was sent.
struct StandInService {
    struct Seen {
        std::string path, target, body, secret;
    };
    LoopbackServer web;
    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> answers;  // path -> status, body
    std::map<std::string, int> pathDelayMs;                      // path -> extra delay
    std::vector<Seen> seen;
    int delayMs = 0;

    StandInService() {
        web.server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            int delay;
            std::pair<int, std::string> a{404, "no answer set"};
            {
                std::lock_guard lock(mutex);
                seen.push_back({req.path, req.target, req.body, req.get_header_value("X-Somersault-Secret")});
                if (auto it = answers.find(req.path); it != answers.end()) a = it->second;
                delay = delayMs;
                if (auto it = pathDelayMs.find(req.path); it != pathDelayMs.end()) delay += it->second;
            }
            if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            res.status = a.first;
            res.set_content(a.second, "text/plain");
        });
        web.Start();
    }
    void Answer(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex);
        answers[path] = {status, body};
    }
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::string Url() const { return web.Url("/"); }
};

// The real service on a free loopback port.
struct RealService {
    std::filesystem::path dir;
    server::SqliteCommunityStore store;
    std::unique_ptr<server::CommunityService> service;
    LoopbackServer web;

    explicit RealService(const std::string& name) {
        dir = std::filesystem::temp_directory_path() /
              ("community-game-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::string error;
        store.Open(dir.string(), error);
        server::CommunityLimits limits;
        limits.ratePerMinute = 0;
        service = std::make_unique<server::CommunityService>(store, limits);
        service->Install(web.server);
        web.Start();
    }
    ~RealService() {
        web.Stop();
        std::filesystem::remove_all(dir);
    }
    std::string Url() const { return web.Url("/"); }
};

// Points the community settings at a service; clears them and the device again afterwards.
struct CommunitySettings {
    std::vector<std::string> opened;
    explicit CommunitySettings(const std::string& url) {
        Settings::Clear();
        Settings::Merge({{"community",
                          {{"url", url},
                           {"channelUrl", "https://example.com/channel"},
                           {"endpoints",
                            {{"giris_mesaji", "multi/bl_giris_mesaj.php"},
                             {"botkontrol", "multi/bl_botkontrol.php"},
                             {"hava_Sarti", "multi/bl_hava_sarti.php"},
                             {"mesaj_gonder", "multi/bl_mesaj_gonder.php"},
                             {"ekle", "multi/bl_ekle.php"},
                             {"kabul", "multi/bl_kabul.php"},
                             {"red", "multi/bl_red.php"}}}}}});
        Device::Reset();
        Device::SetOpenURLHandler([this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        Log::ForgetSaidOnce();
    }
    ~CommunitySettings() {
        Settings::Clear();
        Device::Reset();
    }
};

// Whether the store holds the key at all (a missing key reads 0, like a stored 0).
inline bool StoreHas(const std::string& key) {
    for (const PrefStore::Entry& e : Prefs::Store().All())
        if (e.key == key) return true;
    return false;
}

// Collects log lines while alive.
struct CommunityLog {
    std::vector<std::pair<LogLevel, std::string>> lines;
    CommunityLog() {
        Log::SetLevel(LogLevel::Debug);
        Log::SetSink([this](LogLevel l, const std::string& line) { lines.push_back({l, line}); });
    }
    ~CommunityLog() {
        Log::SetSink(nullptr);
        Log::SetLevel(LogLevel::Info);
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& [l, text] : lines) n += text == line;
        return n;
    }
};

}  // namespace ss::test
