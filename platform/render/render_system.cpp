#include "platform/render/render_system.h"

#include <string>

#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/gl/gl.h"
#include "platform/render/scene/camera_component.h"

namespace ss {

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
    // The nets' meshes go before the library and the renderers; all of them before the context.
    builder_.ReleaseMeshes();
}

bool RenderSystem::Init() {
    ready_ = renderer_.Init() && painter_.Init();
    if (!ready_) {
        Log::Warn("RenderSystem: the renderer is unavailable, nothing will be drawn");
        return false;
    }
    target_.Init();  // without it the scene goes straight to the screen
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    antialiasing_ = AntialiasingFor(glRenderer ? glRenderer : "");
    const std::string wanted = Settings::GetString("render.antialiasing", "auto");
    if (wanted != "auto" && !ParseAntialiasing(wanted, antialiasing_))
        Log::Warn("RenderSystem: render.antialiasing '", wanted, "' is not auto, none, fxaa or msaa; using ",
                  AntialiasingName(antialiasing_));
    renderScale_ = Settings::GetFloat("render.scale", 1.0f);
    return true;
}

void RenderSystem::SetViewport(int width, int height) {
    const bool reshaped = width_ > 0 && height_ > 0 && width * height_ != height * width_;
    width_ = width;
    height_ = height;
    if (!reshaped || width <= 0 || height <= 0 || !World::Exists()) return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (CameraComponent* camera : World::Current().FindComponents<CameraComponent>(true))
        camera->FitToAspect(aspect);
}

void RenderSystem::Draw(float alpha) {
    if (!ready_ || width_ <= 0 || height_ <= 0) return;
    Prepare(alpha);
    Submit();
}

void RenderSystem::Prepare(float alpha) {
    const World& world = World::Current();
    builder_.Build(world, alpha, static_cast<float>(width_) / static_cast<float>(height_), meshes_, frame_);
    painter_.Begin(width_, height_);
    uiGraphics_ = uiModel_.Paint(world, painter_);
    // F3 is read here, after this frame's input, so the frame that takes the key already shows
    // the change. The overlay shows the frame before this one: this frame's calls are not made yet.
    if (Input::GetKeyDown("F3")) overlay_.Toggle();
    overlay_.Record(Time::UnscaledDeltaTime(), world.PhysicsStepsLastFrame(), DrawCalls());
    overlay_.Paint(painter_);
    prepared_ = true;
}

void RenderSystem::Submit() {
    if (!prepared_) return;
    // A still camera keeps the picture offscreen and redraws only what moved in it; a partial
    // redraw goes over a whole one drawn the same way, so it is the very picture of a whole one.
    // A moving camera changes every pixel: those frames go straight to the screen (no copy), and
    // the first still one is drawn whole offscreen. Multisampled pictures are not kept.
    const SceneDamage::Target shape{SceneTarget::ScaledSize(width_, renderScale_),
                                    SceneTarget::ScaledSize(height_, renderScale_), antialiasing_,
                                    renderScale_};
    using Kind = SceneDamage::Kind;
    Kind damage = antialiasing_ != Antialiasing::Msaa ? damage_.Compare(frame_, shape) : Kind::Full;
    // The first frame goes straight to the screen too: the offscreen buffers and the copy that
    // shows them (a shader the driver compiles on first use) wait until the window shows.
    const bool keep =
        antialiasing_ != Antialiasing::Msaa && submitted_ && (damage != Kind::Full || wholeKept_);
    target_.Begin(width_, height_, antialiasing_, renderScale_, keep);
    submitted_ = true;
    wholeKept_ = false;
    const bool have = kept_ && target_.Kept() && !target_.Remade() && target_.Width() == shape.width &&
                      target_.Height() == shape.height;
    if (!have) damage = Kind::Full;
    // Drawn at the screen's own size and copied as it is, the kept picture holds the UI too: the
    // UI is redrawn where it or the scene changed, and nowhere else.
    const bool withUi = target_.Kept() && target_.Mode() == Antialiasing::None && target_.Width() == width_ &&
                        target_.Height() == height_;
    if (withUi && damage != Kind::Full)
        damage = keptUi_ && painter_.ChangedSince(uiBoxes_) ? damage_.Include(uiBoxes_, damage) : Kind::Full;
    if (damage == Kind::Same)
        renderer_.ClearStats();
    else if (damage == Kind::Partial)
        renderer_.Render(frame_, target_.Width(), target_.Height(), damage_.Rects(), damage_.ItemBoxes());
    else
        renderer_.Render(frame_, target_.Width(), target_.Height());
    kept_ = target_.Kept();
    keptUi_ = withUi;
    lastDamage_ = damage;
    if (withUi) {
        if (damage == Kind::Same)
            painter_.Keep();
        else if (damage == Kind::Partial)
            painter_.End(damage_.Rects());
        else
            painter_.End();
        target_.Resolve();
    } else {
        target_.Resolve();
        painter_.End();
    }
    prepared_ = false;
}

void RenderSystem::SceneUnloading() { builder_.ReleaseMeshes(); }

}  // namespace ss
