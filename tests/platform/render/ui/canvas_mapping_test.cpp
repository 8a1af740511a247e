#include "platform/render/ui/canvas_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace ss {
namespace {

struct MappingCase {
    const char* name;
    Vec2 window;
    float scale;
    Vec2 offset;  // canvas top-left in window pixels
    friend void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }
};

class RenderCanvasMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(RenderCanvasMapping, MapsWindowPixelsOntoTheLetterboxedCanvas) {
    const MappingCase& c = GetParam();
    const CanvasMapping m(CanvasMapping::kDesignCanvas, c.window);
    EXPECT_FLOAT_EQ(m.Scale(), c.scale);
    EXPECT_FLOAT_EQ(m.Offset().x, c.offset.x);
    EXPECT_FLOAT_EQ(m.Offset().y, c.offset.y);

    // The canvas corners and centre land where the letterbox puts them.
    const Vec2 canvasPoints[] = {{0, 0}, {1080, 1920}, {540, 960}, {270, 1440}};
    for (Vec2 p : canvasPoints) {
        const Vec2 w = m.CanvasToWindow(p);
        EXPECT_FLOAT_EQ(w.x, c.offset.x + p.x * c.scale) << c.name;
        EXPECT_FLOAT_EQ(w.y, c.offset.y + p.y * c.scale) << c.name;
        const Vec2 back = m.WindowToCanvas(w);
        EXPECT_NEAR(back.x, p.x, 1e-3f) << c.name;
        EXPECT_NEAR(back.y, p.y, 1e-3f) << c.name;
    }
    // The window's own centre is always the canvas centre.
    const Vec2 centre = m.WindowToCanvas(c.window * 0.5f);
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
    // A pointer on a bar is outside the canvas; one just inside the canvas corner is in.
    EXPECT_TRUE(m.InsideCanvas(c.offset + Vec2{1, 1}));
    if (c.offset.x > 0) {
        EXPECT_FALSE(m.InsideCanvas({c.offset.x * 0.5f, c.window.y * 0.5f}));
    }
    if (c.offset.y > 0) {
        EXPECT_FALSE(m.InsideCanvas({c.window.x * 0.5f, c.offset.y * 0.5f}));
    }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderCanvasMapping,
                         ::testing::Values(MappingCase{"half size portrait", {540, 960}, 0.5f, {0, 0}},
                                           MappingCase{"design size", {1080, 1920}, 1.0f, {0, 0}},
                                           // Landscape: height decides, bars left and right.
                                           MappingCase{"landscape bars", {1280, 960}, 0.5f, {370, 0}},
                                           // Taller phone: width decides, bars top and bottom.
                                           MappingCase{"tall phone bars", {540, 1200}, 0.5f, {0, 120}}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(RenderCanvasMappingEdge, DegenerateWindowStaysFinite) {
    const CanvasMapping m(CanvasMapping::kDesignCanvas, {0, 0});
    const Vec2 p = m.WindowToCanvas({0, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GT(m.Scale(), 0.0f);
}

}  // namespace
}  // namespace ss
