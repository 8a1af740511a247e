#pragma once
// Screenshot tests of whole scenes: a hidden window shared by the suite and, per test, a fresh
// world with a RenderSystem drawing into it, as the windowed game runs. Scenes come from
// tests/fixtures/render/<name>/scene0/scene.json. What is checked is read back from the frame
// the world just drew, before any swap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/screenshot.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/render/ui/canvas_mapping.h"
#include "platform/ui/event_system.h"
#include "support/render_test_context.h"
#include "support/test_world.h"

namespace ss::test {

class SceneScreenshot : public ::testing::Test {
 protected:
    static constexpr int kWidth = 270, kHeight = 480;  // a quarter of the design canvas
    static constexpr double kFrame = 1.0 / 60.0;

    static void SetUpTestSuite() {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        options.msaaSamples = 0;  // edges land exactly where the geometry says
        window_ = Window::Create(options).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no GL window (is there a display?)";
        world_ = std::make_unique<TestWorld>();
        world().GetSystem<EventSystem>();
        render_ = &world().GetSystem<RenderSystem>();
        ASSERT_TRUE(render_->Init());
        Resize(kWidth, kHeight);
    }
    void TearDown() override {
        world_.reset();  // the renderer's GL objects go before the window
        render_ = nullptr;
        Screen::SetSize(1080, 1920);  // what every headless test expects
    }

    World& world() { return world_->world; }
    RenderSystem& render() { return *render_; }

    // What the app does when the window changes size.
    void Resize(int width, int height) {
        if (window_->Width() != width || window_->Height() != height) {
            window_->SetSize(width, height);
            window_->PollEvents();
            // The driver picks up a drawable's new size at a swap, as the game's next frame does.
            window_->Present();
        }
        Screen::SetSize(window_->Width(), window_->Height());
        render_->SetViewport(window_->Width(), window_->Height());
    }
    void Load(const std::string& fixture) {
        world().LoadSceneFile(
            std::string(SS_SOURCE_DIR) + "/tests/fixtures/render/" + fixture + "/scene0/scene.json", 0);
    }
    // Runs frames until `seconds` of game time have passed (at least one) and reads back the
    // last one drawn.
    Screenshot Run(double seconds = 0.0) {
        world_->RunFor(seconds > 0.0 ? seconds : kFrame, kFrame);
        return Screenshot::Capture(window_->Width(), window_->Height());
    }
    Object& Find(const std::string& path) {
        Object* o = world().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // Where a canvas point is drawn in the window.
    CanvasMapping Mapping() const {
        return CanvasMapping(CanvasMapping::kDesignCanvas,
                             {static_cast<float>(window_->Width()), static_cast<float>(window_->Height())});
    }
    Color AtCanvas(const Screenshot& shot, Vec2 canvasPoint) const {
        const Vec2 p = Mapping().CanvasToWindow(canvasPoint);
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Share of the window pixels inside a canvas rect that show this colour.
    float Coverage(const Screenshot& shot, const UiRect& canvasRect, Color color,
                   float tolerance = 0.1f) const {
        const Vec2 a = Mapping().CanvasToWindow({canvasRect.x, canvasRect.y});
        const Vec2 b = Mapping().CanvasToWindow({canvasRect.Right(), canvasRect.Bottom()});
        int hit = 0, total = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y) {
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                ++total;
                hit += ColorDistance(shot.Pixel(x, y), color) <= tolerance;
            }
        }
        return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0.0f;
    }
    // Pixels of the whole frame within `tolerance` of a colour.
    static int CountColour(const Screenshot& shot, Color color, float tolerance = 0.1f) {
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) n += ColorDistance(shot.Pixel(x, y), color) <= tolerance;
        return n;
    }
    // The window pixel a world point is drawn at, seen through the frame's camera.
    Vec2 PixelOf(Vec3 worldPoint) const {
        const Camera& cam = render_->Frame().camera;
        const float w = static_cast<float>(window_->Width()), h = static_cast<float>(window_->Height());
        const Vec3 ndc = (cam.Projection(w / h) * cam.View()).TransformPoint(worldPoint);
        return {(ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h};
    }
    Color At(const Screenshot& shot, Vec3 worldPoint) const {
        const Vec2 p = PixelOf(worldPoint);
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    static Window* window_;
    std::unique_ptr<TestWorld> world_;
    RenderSystem* render_ = nullptr;
};

inline Window* SceneScreenshot::window_ = nullptr;

}  // namespace ss::test
