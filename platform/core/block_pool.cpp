#include "platform/core/block_pool.h"

#include <sanitizer/asan_interface.h>

#include <new>
#include <vector>

namespace ss {
namespace {

constexpr size_t kStep = 16;  // the general allocator's alignment, kept by every size class
constexpr size_t kClasses = BlockPool::kMaxSize / kStep;
constexpr size_t kKeepBytes = size_t{8} << 20;  // per size: beyond a few scenes' worth, give back

size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
size_t BytesOf(size_t c) { return (c + 1) * kStep; }

// The free blocks are listed outside them, so the whole of a kept block can be poisoned.
struct Lists {
    std::vector<void*> free[kClasses];
    ~Lists() {
        for (size_t c = 0; c < kClasses; ++c)
            for (void* b : free[c]) {
                ASAN_UNPOISON_MEMORY_REGION(b, BytesOf(c));
                ::operator delete(b);
            }
    }
};

// The thread's lists; null once they are gone at the thread's end (blocks freed after that, in
// the program's teardown, go straight back to the general allocator).
thread_local bool t_gone = false;
Lists* Mine() {
    thread_local Lists lists;
    struct Mark {
        ~Mark() { t_gone = true; }
    };
    thread_local Mark mark;  // made after the lists, so gone before them
    static_cast<void>(mark);
    return t_gone ? nullptr : &lists;
}

}  // namespace

void* BlockPool::Allocate(size_t size) {
    if (size > kMaxSize || t_gone) return ::operator new(size);
    const size_t c = ClassOf(size);
    Lists* l = Mine();
    if (!l) return ::operator new(size);
    std::vector<void*>& list = l->free[c];
    if (list.empty()) return ::operator new(BytesOf(c));
    void* b = list.back();
    list.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(b, BytesOf(c));
    return b;
}

void BlockPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
    Lists* l = size > kMaxSize || t_gone ? nullptr : Mine();
    const size_t c = ClassOf(size);
    if (!l || (l->free[c].size() + 1) * BytesOf(c) > kKeepBytes) {
        ::operator delete(block);
        return;
    }
    try {
        l->free[c].push_back(block);
    } catch (...) {  // no room to list it: give it back instead
        ::operator delete(block);
        return;
    }
    ASAN_POISON_MEMORY_REGION(block, BytesOf(c));
}

size_t BlockPool::Kept(size_t size) {
    Lists* l = size > kMaxSize || t_gone ? nullptr : Mine();
    return l ? l->free[ClassOf(size)].size() : 0;
}

}  // namespace ss
