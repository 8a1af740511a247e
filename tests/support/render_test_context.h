#pragma once
// A real hidden window with a GL ES context and the renderers on it, shared by the screenshot
// tests of one suite. Frames are read back before the swap, so what is checked is exactly what
// the player would have been shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/desktop/screenshot.h"
#include "platform/desktop/window.h"
#include "platform/math/color.h"
#include "platform/render/gl/mesh_library.h"
#include "platform/render/gl/renderer3d.h"
#include "platform/render/ui/ui_painter.h"

namespace ss::test {

class RenderTestContext {
 public:
    RenderTestContext(int width, int height) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        options.resizable = false;
        options.vsync = false;
        options.msaaSamples = 0;  // edges land exactly where the geometry says
        window = Window::Create(options);
        if (!window) return;
        renderer = std::make_unique<Renderer3D>();
        painter = std::make_unique<UiPainter>();
        meshes = std::make_unique<MeshLibrary>();
        ready = renderer->Init() && painter->Init();
    }
    ~RenderTestContext() {
        // GL objects go before the context that owns them.
        meshes.reset();
        painter.reset();
        renderer.reset();
        window.reset();
    }

    Screenshot Draw(const RenderFrame& frame) {
        renderer->Render(frame, window->Width(), window->Height());
        return Screenshot::Capture(window->Width(), window->Height());
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer3D> renderer;
    std::unique_ptr<UiPainter> painter;
    std::unique_ptr<MeshLibrary> meshes;
    bool ready = false;
};

inline float ColorDistance(Color a, Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::max({std::fabs(dr), std::fabs(dg), std::fabs(db)});
}

// Channel-wise comparison that prints both colours when it fails.
inline ::testing::AssertionResult ColorNear(Color actual, Color expected, float tolerance) {
    if (ColorDistance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not within "
           << tolerance << " of (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace ss::test
