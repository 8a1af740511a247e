/*
 * Plays a range of levels with the level bot in a world without a window, and turns the outcome
 * into a table and an exit status. Run puts a preference store in use before it calls Play, since
 * the first scene load there already fills that store. Play's World is gone when it returns, so
 * the store outlives it and is taken out of use only afterwards.
 */
#include "app/bot_runner.h"

#include <cstdio>

#include "app/options.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/random.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/sdk_services.h"
#include "platform/ui/event_system.h"

namespace ss {

std::vector<BotLevelResult> BotRunner::Play(const std::string& contentDir, int first, int last) {
    std::vector<BotLevelResult> results;
    World world;
    world.SetContentRoot(contentDir);
    world.GetSystem<EventSystem>();
    Screen::SetSize(1080, 1920);
    world.LoadScene(0);  // a fresh store is seeded by this first load
    world.Frame(1.0 / 60);
    const LevelManager* levels = LevelManager::_instance;
    const int count = levels ? static_cast<int>(levels->m_Levels.size()) : 0;
    // With 10 levels, -1 or 12 becomes 9; without a level list it becomes -1, so a first of 0
    // plays nothing.
    if (last < 0 || last >= count) last = count - 1;
    if (first > 0 && first <= last) {
        PrefManager::SetLevel(first);
        world.LoadScene(0);
        world.Frame(1.0 / 60);
    }
    LevelBot bot(world);
    // The index only counts rounds: PlayStoredLevel takes its level from the preferences.
    for (int level = first; level <= last; ++level) results.push_back(bot.PlayStoredLevel());
    return results;
}

int BotRunner::Run(const Options& options, const std::string& contentDir) {
    // A fresh store in memory, or the one in --data-dir when given: the kill and soak runs play
    // on a real file.
    PrefStore store;
    if (!options.dataDir.empty() && Prefs::EnsureDir(options.dataDir))
        store.Open(options.dataDir + "/" + Prefs::kFileName);
    Prefs::Use(&store);
    SdkServices::SetDataDir("");
    Random::Seed(options.seed);
    if (!options.botName.empty()) PrefManager::SetPlayerName(options.botName);
    const std::vector<BotLevelResult> results = Play(contentDir, options.firstLevel, options.lastLevel);
    Prefs::Use(nullptr);
    std::fputs(LevelBot::Table(results).c_str(), stdout);
    for (const BotLevelResult& r : results)
        if (!r.won) return 1;
    // An empty range counts as a failure.
    return results.empty() ? 1 : 0;
}

}  // namespace ss
