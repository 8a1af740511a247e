// The block pool behind objects and components: freed blocks come back for the next block of
// their size, sizes do not mix, large blocks are never kept, and a kept block reads as freed to
// the sanitizer.
#include "platform/core/block_pool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

TEST(BlockPool, FreedBlocksComeBackForTheirSizeOnly) {
    struct Case {
        size_t size, sameClass, otherClass;
    };
    for (const Case& c : {Case{24, 17, 40}, Case{100, 112, 120}, Case{1024, 1009, 1000}}) {
        SCOPED_TRACE(c.size);
        const size_t kept = BlockPool::Kept(c.size);
        void* a = BlockPool::Allocate(c.size);
        BlockPool::Free(a, c.size);
        EXPECT_EQ(BlockPool::Kept(c.size), kept + 1);
        EXPECT_EQ(BlockPool::Kept(c.sameClass), kept + 1) << "one list per 16 bytes";
        void* other = BlockPool::Allocate(c.otherClass);
        EXPECT_NE(other, a);
        void* again = BlockPool::Allocate(c.sameClass);
        EXPECT_EQ(again, a);
        EXPECT_EQ(BlockPool::Kept(c.size), kept);
        static_cast<char*>(again)[c.sameClass - 1] = 1;  // the whole size is usable again
        BlockPool::Free(again, c.sameClass);
        BlockPool::Free(other, c.otherClass);
    }
    void* big = BlockPool::Allocate(BlockPool::kMaxSize + 1);
    BlockPool::Free(big, BlockPool::kMaxSize + 1);
    EXPECT_EQ(BlockPool::Kept(BlockPool::kMaxSize + 1), 0u);
}

TEST(BlockPool, DestroyedObjectsAreReusedByTheNextOnes) {
    World world;
    std::vector<Object*> made;
    for (int i = 0; i < 50; ++i) made.push_back(&world.CreateObject("O" + std::to_string(i)));
    const size_t kept = BlockPool::Kept(sizeof(Object));
    for (Object* o : made) world.Destroy(*o);
    EXPECT_EQ(BlockPool::Kept(sizeof(Object)), kept + made.size());
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(made[0])) << "a kept block reads as freed";
#endif
    Object& next = world.CreateObject("Next");
    EXPECT_EQ(&next, made.back()) << "the last block freed is the first one handed out";
    EXPECT_EQ(next.Name(), "Next");
    EXPECT_EQ(BlockPool::Kept(sizeof(Object)), kept + made.size() - 1);
}

}  // namespace
}  // namespace ss::test
