// The renderer's costs for a busy level: 200 objects (figures, props, the trampoline net) and
// 60 UI widgets. The CPU-side numbers are our own work per frame (sorting and batching, instance
// and vertex uploads, text layout); the GL frame waits for the rasteriser too, so under Xvfb it
// measures llvmpipe rather than a phone's GPU. The RenderSystem figures start from a running
// scene instead of a ready-made frame: walking the objects, interpolating bodies, culling,
// building the frame and recording the UI model.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/mesh_library.h"
#include "platform/render/gl/renderer3d.h"
#include "platform/render/render_system.h"
#include "platform/render/scene/camera_component.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/particle_emitter.h"
#include "platform/render/scene/render_settings_component.h"
#include "platform/render/scene/trampoline_net.h"
#include "platform/render/ui/ui_painter.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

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

// The same level as scene objects: 200 meshes in figures of five parts each (a parent and four
// limbs), a net on a 9 x 9 membrane of point objects, rain, a sun and a lamp, and a HUD of 60
// widgets on a canvas.
void BuildBusyScene(World& world) {
    Object& look = world.CreateObject("Look");
    auto* settings = look.AddComponent<RenderSettingsComponent>();
    settings->fogMode = FogMode::Linear;
    settings->fogStart = -200;
    settings->fogEnd = 900;
    Object& camera = world.CreateObject("Camera");
    camera.GetTransform().SetPosition({0, 6, -14});
    camera.GetTransform().SetEulerAngles({20, 0, 0});
    camera.AddComponent<CameraComponent>();
    world.CreateObject("Sun").AddComponent<LightComponent>();
    Object& lamp = world.CreateObject("Lamp");
    lamp.GetTransform().SetPosition({0, 3, 0});
    lamp.AddComponent<LightComponent>()->lightType = LightType::Point;

    const MeshRenderer::Shape shapes[] = {MeshRenderer::Shape::Capsule, MeshRenderer::Shape::Sphere,
                                          MeshRenderer::Shape::Box, MeshRenderer::Shape::Cylinder};
    int made = 0;
    for (int figure = 0; made < kObjects; ++figure) {
        Object& root = world.CreateObject("Figure" + std::to_string(figure));
        const float a = static_cast<float>(figure) * 0.9f;
        root.GetTransform().SetPosition({std::sin(a) * 6, 1, std::cos(a) * 6});
        root.GetTransform().SetEulerAngles({0, static_cast<float>(figure) * 30.0f, 0});
        for (int part = 0; part < 5; ++part, ++made) {
            Object& o = part == 0 ? root : world.CreateObject("Part" + std::to_string(part), &root);
            if (part > 0)
                o.GetTransform().SetLocalPosition(
                    {0.2f * static_cast<float>(part - 2), 0.3f * static_cast<float>(part), 0});
            auto* mr = o.AddComponent<MeshRenderer>();
            mr->mesh = shapes[part % 4];
            mr->radius = 0.15f;
            mr->height = 0.6f;
            mr->size = Vec3::One() * 0.4f;
            mr->color = Color{0.2f + 0.1f * static_cast<float>(part), 0.5f, 0.7f};
            mr->lit = part != 4;
        }
    }
    Object& net = world.CreateObject("Net");
    auto* grid = net.AddComponent<TrampolineNet>();
    grid->columns = grid->rows = 9;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            Object& p = world.CreateObject("P" + std::to_string(r * 9 + c), &net);
            p.GetTransform().SetLocalPosition(
                {static_cast<float>(c) * 0.5f - 2, 0, static_cast<float>(r) * 0.5f - 2});
            grid->points.push_back(&p);
        }
    Object& rain = world.CreateObject("Rain");
    rain.GetTransform().SetPosition({0, 8, 4});
    auto* drops = rain.AddComponent<ParticleEmitter>();
    drops->rate = 300;
    drops->lifetime = 1;
    drops->area = {30, 0, 10};
    drops->gravity = {0, -9.81f, 0};
    drops->size = {0.03f, 0.3f};
    drops->round = false;

    Object& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < kWidgets / 2; ++i) {
        Object& bar = world.CreateObject("Bar" + std::to_string(i), &canvas);
        auto* rt = bar.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
        rt->anchoredPosition = {0, -40.0f - static_cast<float>(i) * 60.0f};
        rt->sizeDelta = {960, 50};
        auto* image = bar.AddComponent<Image>();
        image->color = Color{0, 0, 0, 0.5f};
        image->sprite = "rounded";
        image->fillMethod = i % 3 == 0 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
        image->fillAmount = static_cast<float>(i % 10) / 10.0f;
        Object& label = world.CreateObject("Label", &bar);
        auto* text = label.AddComponent<Text>();
        text->text = "Level " + std::to_string(i) + " best 12.4 m";
        text->fontSize = 44;
        text->bold = i % 4 == 0;
    }
}

// RenderSystem's own work for one frame of the busy scene, without handing it to GL.
void BM_RenderSystemPrepare(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    {
        World world;
        Screen::SetSize(gl.window->Width(), gl.window->Height());
        world.GetSystem<EventSystem>();
        RenderSystem& render = world.GetSystem<RenderSystem>();
        render.Init();
        render.SetViewport(gl.window->Width(), gl.window->Height());
        BuildBusyScene(world);
        for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60.0);  // rain falling, meshes made
        for (auto _ : state) render.Prepare(0.5f);
        render.Submit();
        state.counters["objects"] = render.SceneCounts().objects;
        state.counters["draw_items"] = static_cast<double>(render.Frame().items.size());
        state.counters["culled"] = render.SceneCounts().culled;
        state.counters["billboards"] = static_cast<double>(render.Frame().billboards.size());
        state.counters["ui_graphics"] = render.UiGraphics();
    }
    Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_RenderSystemPrepare)->Unit(benchmark::kMicrosecond);

// A whole windowed frame of the busy scene as the player waits for it: the World's frame
// (behaviours, particles, drawing) and the present. Wall-clock time under llvmpipe.
void BM_RenderSystemFrame(benchmark::State& state) {
    BenchGl& gl = Gl();
    if (!gl.ready) return state.SkipWithError("no GL window");
    {
        World world;
        Screen::SetSize(gl.window->Width(), gl.window->Height());
        world.GetSystem<EventSystem>();
        RenderSystem& render = world.GetSystem<RenderSystem>();
        render.Init();
        render.SetViewport(gl.window->Width(), gl.window->Height());
        BuildBusyScene(world);
        for (int i = 0; i < 30; ++i) {
            world.Frame(1.0 / 60.0);
            gl.window->Present();
        }
        for (auto _ : state) {
            world.Frame(1.0 / 60.0);
            gl.window->Present();
        }
        state.counters["draw_calls"] = render.DrawCalls();
        state.SetLabel("540x960, llvmpipe under Xvfb");
    }
    Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_RenderSystemFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ss
