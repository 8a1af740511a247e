#pragma once
// A status panel class's login event: handlers taking (name, kills, deaths, score), called in the
// order they were added. Each handler names the component it belongs to and is skipped once that
// component is gone, so a handler of a panel that a scene reload destroyed is never called.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/weak_ref.h"

namespace ss {

class LoginEvent {
 public:
    using Handler = std::function<void(const std::string& name, int kills, int deaths, int score)>;

    // Returns an id for Remove.
    uint64_t Add(Component& owner, Handler handler);
    void Remove(uint64_t id);
    void RemoveAll(const Component& owner);
    // Handlers of live owners, in the order they were added.
    void Raise(const std::string& name, int kills, int deaths, int score);
    bool HasHandlers() const;
    void Clear() { handlers_.clear(); }

 private:
    struct Entry {
        uint64_t id;
        WeakRef<Component> owner;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    uint64_t nextId_ = 1;
};

}  // namespace ss
