#pragma once
// Class statics that survive scene reloads (single-instance references, restart flags, run
// counters) register a reset here, so tests can start each case from a fresh process state.
//   SS_STATIC_RESET(GameManager) { GameManager::_instance = nullptr; GameManager::resGame = false; }
#include <functional>

namespace ss {

class Statics {
 public:
    static bool AddReset(std::function<void()> reset);
    // Runs every registered reset. The game never calls this; a new process starts fresh.
    static void ResetAll();
};

}  // namespace ss

#define SS_STATIC_RESET(Name)                                   \
    static void SsStaticReset_##Name();                         \
    [[maybe_unused]] static const bool ss_static_reset_##Name = \
        ::ss::Statics::AddReset(&SsStaticReset_##Name);         \
    static void SsStaticReset_##Name()
