#pragma once
// Memory for scene objects and components, kept for reuse when they are freed: a scene reload
// frees a few thousand of each and makes as many again straight after, and the general
// allocator sorted and merged every one of those blocks on the way. Blocks are kept per size
// (in steps of 16 bytes, up to kMaxSize) and per thread, at most a few megabytes of a size;
// larger ones go to the general allocator. In sanitizer builds a kept block is poisoned until it
// is handed out again, so a use after free is still caught.
#include <cstddef>

namespace ss {

class BlockPool {
 public:
    static constexpr size_t kMaxSize = 1024;

    static void* Allocate(size_t size);
    // size: what Allocate was given for this block.
    static void Free(void* block, size_t size) noexcept;
    // Blocks of this size now kept for reuse on this thread.
    static size_t Kept(size_t size);
};

}  // namespace ss
