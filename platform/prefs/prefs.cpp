/*
 * Forwards the static preference calls to the current PrefStore and works out the data directory.
 * Each call asks Store() again, so a store passed to Use answers from the next call on; nothing is
 * copied over from the one before. The directory helpers touch no store.
 */
#include "platform/prefs/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace ss {
namespace {

PrefStore& BuiltIn() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static PrefStore store;
    return store;
}

PrefStore* g_installed = nullptr;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeDir() {
    std::string home = Env("HOME");
    // Env returns "" for both unset and empty, so an empty HOME also falls through to the account
    // entry.
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

int32_t Prefs::GetInt(const std::string& key) { return Store().GetInt(key); }
void Prefs::SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }
std::string Prefs::GetString(const std::string& key) { return Store().GetString(key); }
void Prefs::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }

PrefStore& Prefs::Store() { return g_installed ? *g_installed : BuiltIn(); }

void Prefs::Use(PrefStore* store) {
    g_installed = store;
    if (!store) BuiltIn().OpenInMemory();
}

std::string Prefs::DefaultDataDir() {
    // The base directory convention ignores relative paths in XDG_DATA_HOME.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/somersault";
    return HomeDir() + "/.local/share/somersault";
}

bool Prefs::EnsureDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // A separate error code keeps the reason in ec for the log line.
    std::error_code probe;
    if (std::filesystem::is_directory(path, probe)) return true;
    Log::Warn("prefs: cannot create the data directory '", path, "' (",
              ec ? ec.message() : "a file of that name is in the way", ")");
    return false;
}

}  // namespace ss
