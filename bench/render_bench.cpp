// The renderer's costs for a busy level: 200 objects (figures, props, the trampoline net) and
// 60 UI widgets. The CPU-side numbers are our own work per frame (sorting and batching, instance
// and vertex uploads, text layout); the GL frame waits for the rasteriser too, so under Xvfb it
// measures llvmpipe rather than a phone's GPU.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/mesh_library.h"
#include "platform/render/renderer3d.h"
#include "platform/render/ui_painter.h"
#include "platform/render/window.h"

namespace ss {
namespace {

constexpr int kObjects = 200;
constexpr int kWidgets = 60;  // half panels and bars, half texts
constexpr int kNetColumns = 16;

// One hidden window for every benchmark; members go in reverse order, the window last.
struct BenchGl {
    BenchGl() {
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        window = Window::Create(options);
        if (!window) return;
        meshes = std::make_unique<MeshLibrary>();
        renderer = std::make_unique<Renderer3D>();
        painter = std::make_unique<UiPainter>();
        ready = renderer->Init() && painter->Init();
        net = &meshes->CreateGrid(kNetColumns, kNetColumns, {4, 4});
    }
    // The driver compiles its shader variants on first use; keep that out of the figures.
    void WarmUp(const RenderFrame& frame) {
        for (int i = 0; i < 3; ++i) {
            renderer->Render(frame, window->Width(), window->Height());
            painter->Begin(window->Width(), window->Height());
            painter->DrawRect({0, 0, 100, 100}, Color::White(), {10, FillMethod::Radial360, 0.5f});
            painter->DrawText("warm", {0, 0, 500, 100}, {});
            painter->End();
            window->Present();
        }
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<MeshLibrary> meshes;
    std::unique_ptr<Renderer3D> renderer;
    std::unique_ptr<UiPainter> painter;
    GpuMesh* net = nullptr;
    bool ready = false;
};

BenchGl& Gl() {
    static BenchGl gl;
    return gl;
}

// Figures of capsules and spheres standing on boxes, the way a level fills the screen.
RenderFrame BusyFrame(BenchGl& gl) {
    RenderFrame frame;
    frame.camera.position = {0, 6, -14};
    frame.camera.rotation = Quat::Euler(20, 0, 0);
    frame.settings.fogMode = FogMode::Linear;
    frame.settings.fogStart = -200;
    frame.settings.fogEnd = 900;
    frame.lights.push_back({});
    Light lamp;
    lamp.type = LightType::Point;
    lamp.position = {0, 3, 0};
    frame.lights.push_back(lamp);
    const GpuMesh* shapes[] = {&gl.meshes->Capsule(0.15f, 0.6f), &gl.meshes->Sphere(), &gl.meshes->Box(),
                               &gl.meshes->Cylinder()};
    for (int i = 0; i < kObjects - 1; ++i) {
        DrawItem item;
        item.mesh = shapes[i % 4];
        const float a = static_cast<float>(i) * 0.37f;
        item.model = Mat4::TRS({std::sin(a) * 6, static_cast<float>(i % 10) * 0.5f, std::cos(a) * 6},
                               Quat::Euler(0, static_cast<float>(i) * 7.0f, 0), Vec3::One() * 0.5f);
        item.material.color =
            Color{0.2f + 0.1f * static_cast<float>(i % 5), 0.5f, 0.7f, i % 20 == 0 ? 0.5f : 1.0f};
        item.material.lit = i % 7 != 0;
        frame.items.push_back(item);
    }
    DrawItem netItem;
    netItem.mesh = gl.net;
    netItem.material.doubleSided = true;
    frame.items.push_back(netItem);
    for (int i = 0; i < 300; ++i) {
        Billboard b;
        b.position = {static_cast<float>(i % 30) - 15.0f, static_cast<float>(i / 30), 5};
        b.size = {0.03f, 0.3f};
        frame.billboards.push_back(b);
    }
    return frame;
}

void PaintHud(UiPainter& ui, int width, int height, int frameIndex) {
    ui.Begin(width, height);
    TextStyle style;
    style.size = 44;
    style.alignX = TextAlignX::Centre;
    style.alignY = TextAlignY::Middle;
    for (int i = 0; i < kWidgets / 2; ++i) {
        const float y = 40.0f + static_cast<float>(i) * 60.0f;
        UiShape shape;
        shape.cornerRadius = 20;
        shape.fillMethod = i % 3 == 0 ? FillMethod::Radial360 : FillMethod::Horizontal;
        shape.fillAmount = static_cast<float>((frameIndex + i) % 100) / 100.0f;
        ui.DrawRect({60, y, 960, 50}, Color{0, 0, 0, 0.5f}, shape);
        style.bold = i % 4 == 0;
        ui.DrawText("Level " + std::to_string(frameIndex % 50 + i) + " best 12.4 m", {60, y, 960, 50}, style);
    }
}

// Moves the net as a landing figure would.
void PushNet(GpuMesh& net, std::vector<Vec3>& points, int frameIndex) {
    points.clear();
    for (const auto& v : net.Data().vertices) {
        const float r = std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z);
        points.push_back(
            {v.position.x, -0.3f * std::cos(r + static_cast<float>(frameIndex) * 0.1f), v.position.z});
    }
    net.SetPositions(points);
}

void BM_DrawListBuild200(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    const RenderFrame frame = BusyFrame(gl);
    DrawList list;
    for (auto _ : state) {
        list.Build(frame.items, frame.camera.position);
        benchmark::DoNotOptimize(list.Batches().data());
    }
    state.counters["batches"] = static_cast<double>(list.Batches().size());
}
BENCHMARK(BM_DrawListBuild200)->Unit(benchmark::kMicrosecond);

void BM_UiRecord60Widgets(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    int n = 0;
    for (auto _ : state) PaintHud(*gl.painter, gl.window->Width(), gl.window->Height(), n++);
}
BENCHMARK(BM_UiRecord60Widgets)->Unit(benchmark::kMicrosecond);

// Everything the main thread does to hand a frame to GL, without the present. Under llvmpipe
// this includes the driver's vertex processing, which runs on the calling thread.
void BM_FrameSubmit(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    const RenderFrame frame = BusyFrame(gl);
    gl.WarmUp(frame);
    std::vector<Vec3> points;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PushNet(*gl.net, points, n);
        gl.renderer->Render(frame, gl.window->Width(), gl.window->Height());
        PaintHud(*gl.painter, gl.window->Width(), gl.window->Height(), n++);
        gl.painter->End();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        gl.window->Present();  // keeps the driver's queue from growing without bound
    }
    state.counters["draw_calls"] = gl.renderer->Stats().drawCalls + gl.painter->Stats().drawCalls;
    state.counters["triangles"] = gl.renderer->Stats().triangles + gl.painter->Stats().triangles;
}
BENCHMARK(BM_FrameSubmit)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A whole frame as the player waits for it: submit, rasterise, present. Wall-clock time.
void BM_FrameGl(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    const RenderFrame frame = BusyFrame(gl);
    gl.WarmUp(frame);
    std::vector<Vec3> points;
    int n = 0;
    for (auto _ : state) {
        PushNet(*gl.net, points, n);
        gl.renderer->Render(frame, gl.window->Width(), gl.window->Height());
        PaintHud(*gl.painter, gl.window->Width(), gl.window->Height(), n++);
        gl.painter->End();
        gl.window->Present();
    }
    state.SetLabel("540x960, llvmpipe under Xvfb");
}
BENCHMARK(BM_FrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ss
