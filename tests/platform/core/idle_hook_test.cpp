// Frame hooks a class leaves as they are are skipped after their first call; those it (or a
// base) overrides keep running every frame, next to idle ones on the same object.
#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

class FrameCounter : public Behaviour {
 public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};
class InheritedCounter : public FrameCounter {};
class AfterFrameCounter : public Behaviour {
 public:
    int afterFrames = 0;
    void OnAfterFrame() override { ++afterFrames; }
};

TEST(IdleHooks, OverriddenHooksRunEveryFrame) {
    World world;
    Object& o = world.CreateObject("O", nullptr);
    auto* own = o.AddComponent<FrameCounter>();
    auto* inherited = o.AddComponent<InheritedCounter>();
    auto* after = o.AddComponent<AfterFrameCounter>();
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    EXPECT_EQ(own->frames, 3);
    EXPECT_EQ(inherited->frames, 3);
    EXPECT_EQ(after->afterFrames, 3);
}

}  // namespace
}  // namespace ss::test
