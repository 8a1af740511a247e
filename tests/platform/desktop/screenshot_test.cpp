/*
 * Draws a frame with nothing set but a red-to-blue sky, then checks the captured pixels and the
 * PNG saved from them. The two colours tell top from bottom, so a capture with its rows flipped
 * would fail.
 */
#include "platform/desktop/screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/render_test_context.h"

namespace ss {
namespace {

TEST(RenderScreenshot, CapturesRowsTopFirstAndWritesAPngOfTheWindowSize) {
    test::RenderTestContext context(200, 120);
    ASSERT_NE(context.window, nullptr);
    ASSERT_TRUE(context.ready);
    RenderFrame frame;
    frame.settings.skyTopColor = Color{1, 0, 0};
    frame.settings.skyBottomColor = Color{0, 0, 1};
    const Screenshot shot = context.Draw(frame);
    ASSERT_EQ(shot.Width(), 200);
    ASSERT_EQ(shot.Height(), 120);
    EXPECT_GT(shot.Pixel(100, 0).r, 0.95f);  // row 0 is the top of the window
    EXPECT_GT(shot.Pixel(100, 119).b, 0.95f);
    EXPECT_EQ(shot.Pixel(200, 0), Color::Clear());  // outside

    const std::string path = ::testing::TempDir() + "somersault_screenshot_test.png";
    ASSERT_TRUE(shot.SavePng(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    // Removed before the refused save below, so a file found there could only come from that call.
    std::remove(path.c_str());
    ASSERT_GT(bytes.size(), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    // PNG stores integers high byte first. After the 8-byte signature come the chunk's 4-byte
    // length and 4-byte type, which puts the width at 16 and the height at 20.
    auto be32 = [&](size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 200);  // IHDR width
    EXPECT_EQ(be32(20), 120);  // IHDR height

    EXPECT_FALSE(Screenshot{}.SavePng(path));  // nothing captured: refused, no file
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
}  // namespace ss
