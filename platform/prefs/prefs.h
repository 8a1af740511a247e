#pragma once
// The preference store as game code sees it: static calls that reach the store installed by the
// app. Until one is installed (and after Use(nullptr)) an in-memory store answers, so calls made
// before start-up, in tests or in tools never crash; that store forgets everything on exit.
// Main thread only.
#include <cstdint>
#include <string>

#include "platform/prefs/pref_store.h"

namespace ss {

class Prefs {
 public:
    // Name of the store file inside the data directory.
    static constexpr const char* kFileName = "prefs.sqlite";

    static int32_t GetInt(const std::string& key);
    static void SetInt(const std::string& key, int32_t value);
    static std::string GetString(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);

    // The store calls go to right now.
    static PrefStore& Store();
    // Installs a store owned by the caller, who keeps it alive until Use(nullptr) or another Use.
    // Use(nullptr) goes back to the built-in in-memory store, emptied.
    static void Use(PrefStore* store);

    // $XDG_DATA_HOME/somersault when that is an absolute path, else $HOME/.local/share/somersault
    // (the account's home directory when HOME is unset).
    static std::string DefaultDataDir();
    // Creates the directory and its parents. True when it exists as a directory afterwards;
    // a failure is logged.
    static bool EnsureDir(const std::string& path);
};

}  // namespace ss
