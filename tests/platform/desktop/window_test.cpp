/*
 * Follows one hidden window through its default size, a resize and a quit request, with PollEvents
 * between the steps to bring the state up to date.
 */
#include "platform/desktop/window.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

TEST(RenderWindow, OpensPortraitByDefaultAndReportsResizesAndQuitting) {
    WindowOptions options;
    options.hidden = true;
    auto window = Window::Create(options);
    ASSERT_NE(window, nullptr) << "no GL window (is there a display?)";
    EXPECT_EQ(window->Width(), 540);
    EXPECT_EQ(window->Height(), 960);
    // 540 / 960 = 0.5625, width over height.
    EXPECT_FLOAT_EQ(window->Aspect(), 0.5625f);
    EXPECT_TRUE(window->PollEvents());
    EXPECT_FALSE(window->Resized());

    window->SetSize(300, 400);
    EXPECT_TRUE(window->PollEvents());
    EXPECT_TRUE(window->Resized());
    EXPECT_EQ(window->Width(), 300);
    EXPECT_EQ(window->Height(), 400);
    // This poll sees no new resize, so it clears the flag the previous one set.
    window->PollEvents();
    EXPECT_FALSE(window->Resized());  // reported once

    window->RequestQuit();
    EXPECT_FALSE(window->PollEvents());
    EXPECT_TRUE(window->QuitRequested());
}

}  // namespace
}  // namespace ss
