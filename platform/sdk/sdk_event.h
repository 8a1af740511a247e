#pragma once
// A notification of one of the SDK stand-ins: handlers subscribe with an owner and leave with
// RemoveAll(owner), so a behaviour can drop every handler it added when it is destroyed.
// Handlers run on the main thread, in the order they were added. A handler may add or remove
// handlers while the notification runs; the change takes effect from the next Raise.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace ss {

template <class... Args>
class SdkEvent {
 public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* owner, Handler handler) { handlers_.push_back({owner, std::move(handler)}); }
    void RemoveAll(const void* owner) {
        std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
    }
    void Clear() { handlers_.clear(); }
    size_t Count() const { return handlers_.size(); }

    void Raise(Args... args) const {
        const std::vector<Entry> snapshot = handlers_;
        for (const Entry& e : snapshot) e.handler(args...);
    }

 private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> handlers_;
};

}  // namespace ss
