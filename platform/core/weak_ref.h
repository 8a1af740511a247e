#pragma once
// A reference to an object or component that reads null once its target is destroyed.
// Raw pointers are fine for references between objects of one scene (they die together);
// use WeakRef where something may outlive what it points at (a pressed button, a spawned figure).
#include <memory>

namespace ss {

// Anything that hands out WeakRefs keeps one of these alive for its own lifetime.
class LifeToken {
 public:
    std::weak_ptr<char> Watch() const {
        if (!token_ && !ended_) token_ = std::make_shared<char>(0);
        return token_;
    }
    void End() {
        token_.reset();
        ended_ = true;
    }

 private:
    // Made by the first watcher: most objects and components are never watched, and a scene
    // load made thousands of these for nothing.
    mutable std::shared_ptr<char> token_;
    bool ended_ = false;
};

template <class T>
class WeakRef {
 public:
    WeakRef() = default;
    WeakRef(T* target) : target_(target), life_(target ? target->Life().Watch() : std::weak_ptr<char>{}) {}
    T* Get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

 private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace ss
