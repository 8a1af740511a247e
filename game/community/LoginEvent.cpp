/*
 * Keeps a class's login handlers under ids, each tied weakly to an owner. Entries of dead owners
 * stay in the list until Raise or RemoveAll sweeps them out.
 */
#include "game/community/LoginEvent.h"

#include <algorithm>

namespace ss {

uint64_t LoginEvent::Add(Component& owner, Handler handler) {
    // Ids start at 1, so a caller can keep 0 for "no handler".
    const uint64_t id = nextId_++;
    handlers_.push_back(Entry{id, WeakRef<Component>(&owner), std::move(handler)});
    return id;
}

void LoginEvent::Remove(uint64_t id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

void LoginEvent::RemoveAll(const Component& owner) {
    std::erase_if(handlers_, [&owner](const Entry& e) { return !e.owner || e.owner.Get() == &owner; });
}

void LoginEvent::Raise(const std::string& name, int kills, int deaths, int score) {
    std::erase_if(handlers_, [](const Entry& e) { return !e.owner; });
    // A handler may add or remove handlers: call a copy of today's list.
    const std::vector<Entry> now = handlers_;
    // Owners are tested again because an earlier handler in this pass may have destroyed one.
    for (const Entry& e : now)
        if (e.owner) e.handler(name, kills, deaths, score);
}

bool LoginEvent::HasHandlers() const {
    return std::any_of(handlers_.begin(), handlers_.end(), [](const Entry& e) { return bool(e.owner); });
}

}  // namespace ss
