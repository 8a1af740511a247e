#pragma once
// A component seen as one of its classes, as dynamic_cast gives it, with the answer kept for each
// dynamic type: the standard cast walks the class tree and compares type names on every miss,
// and the per-frame component searches (contacts, poses, tweens, canvases) asked it thousands of
// times a frame about the same few dozen classes.
#include <array>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/component.h"

namespace ss {

class ComponentCast {
 public:
    template <class T>
    static T* To(Component* c) {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Plain, Component>) {
            return c;
        } else if constexpr (!std::is_base_of_v<Component, Plain>) {
            return dynamic_cast<T*>(c);
        } else {
            if (!c) return nullptr;
            const std::type_info* type = &typeid(*c);
            Slots& slots = SlotsOf<Plain>();
            size_t i = Hash(type);
            for (size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) % kSlots) {
                if (slots.types[i] == type) return slots.isA[i] ? static_cast<T*>(c) : nullptr;
                if (!slots.types[i]) {
                    T* t = dynamic_cast<T*>(c);
                    slots.types[i] = type;
                    slots.isA[i] = t != nullptr;
                    return t;
                }
            }
            return dynamic_cast<T*>(c);  // more classes than slots: ask each time
        }
    }

    template <class T>
    static const T* To(const Component* c) {
        return To<const T>(const_cast<Component*>(c));
    }

 private:
    static constexpr size_t kSlots = 128;
    struct Slots {
        std::array<const std::type_info*, kSlots> types{};
        std::array<bool, kSlots> isA{};
    };
    static size_t Hash(const std::type_info* type) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 4) % kSlots);
    }
    // Per thread, so a search off the main thread needs no lock.
    template <class T>
    static Slots& SlotsOf() {
        thread_local Slots slots;
        return slots;
    }
};

}  // namespace ss
