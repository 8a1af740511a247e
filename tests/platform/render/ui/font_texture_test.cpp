/*
 * Bakes two fonts at different sizes, takes the levels of the texture they share and compares them
 * texel by texel. The largest level is held against the two source atlases, then every smaller one
 * against the level just above it. The averages are thus worked out from the texture's own bytes,
 * and the first check ties that chain back to the fonts.
 */
#include "platform/render/ui/font_texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ss {
namespace {

// The two fonts share one texture: each atlas in a channel of its own, the smaller one in the
// corner with its coordinates scaled to match, and every smaller level the average of the one
// above it, down to a single texel.
TEST(RenderFontTexture, HoldsBothAtlasesAndTheirSmallerLevels) {
    FontAtlas regular, bold;
    ASSERT_TRUE(regular.Load(FontAtlas::kRegularPath, 16.0f));
    ASSERT_TRUE(bold.Load(FontAtlas::kBoldPath, 40.0f));
    const int small = regular.AtlasWidth(), side = bold.AtlasWidth();
    ASSERT_LT(small, side) << "the case of atlases of two sizes";
    EXPECT_FLOAT_EQ(FontTexture::UvScale(regular, regular, bold),
                    static_cast<float>(small) / static_cast<float>(side));
    EXPECT_FLOAT_EQ(FontTexture::UvScale(bold, regular, bold), 1.0f);

    const std::vector<std::vector<unsigned char>> levels = FontTexture::Levels(regular, bold);
    ASSERT_FALSE(levels.empty());
    // Texels are two bytes, stored row by row: in a level 4 wide, x 1, y 2, channel 1 is byte (2 *
    // 4 + 1) * 2 + 1 = 19.
    const auto at = [](const std::vector<unsigned char>& p, int w, int x, int y, int channel) {
        return static_cast<int>(
            p[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 2 +
              static_cast<size_t>(channel)]);
    };
    int wrong = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Outside the small atlas's corner the first channel must be zero; the bounds also
            // keep x from running into that atlas's next row.
            const int r =
                x < small && y < small ? regular.AtlasPixels()[static_cast<size_t>(y * small + x)] : 0;
            wrong += at(levels[0], side, x, y, 0) != r ||
                     at(levels[0], side, x, y, 1) != bold.AtlasPixels()[static_cast<size_t>(y * side + x)];
        }
    EXPECT_EQ(wrong, 0) << "the largest level holds both atlases as they are";

    int w = side, averagedWrong = 0;
    // In the body w is still the width of level i - 1, so level i is w / 2 wide.
    for (size_t i = 1; i < levels.size(); ++i, w /= 2) {
        ASSERT_EQ(levels[i].size(), static_cast<size_t>(w / 2) * static_cast<size_t>(w / 2) * 2)
            << "level " << i;
        for (int y = 0; y < w / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                for (int c = 0; c < 2; ++c) {
                    const auto& up = levels[i - 1];
                    const int sum = at(up, w, 2 * x, 2 * y, c) + at(up, w, 2 * x + 1, 2 * y, c) +
                                    at(up, w, 2 * x, 2 * y + 1, c) + at(up, w, 2 * x + 1, 2 * y + 1, c);
                    // The average rounds to nearest: a sum of 10 gives 12 / 4 = 3.
                    averagedWrong += at(levels[i], w / 2, x, y, c) != (sum + 2) / 4;
                }
    }
    EXPECT_EQ(w, 1) << "levels down to one texel";
    EXPECT_EQ(averagedWrong, 0);
}

}  // namespace
}  // namespace ss
