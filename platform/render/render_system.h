#pragma once
// Draws the running scene in windowed runs: the 3D frame (see SceneFrameBuilder), then the UI
// model on top (see UiModelPainter), then the developer's frame overlay. The World calls Draw
// once per frame, after OnAfterFrame, with alpha between the last two physics steps.
//
// Create it only with a GL context, then Init and SetViewport before the first frame:
//   RenderSystem& render = world.GetSystem<RenderSystem>();
//   render.Init();
//   render.SetViewport(window.Width(), window.Height());
// Headless runs never create it. The context must outlive it (it goes with the World).
//
// The picture is kept from frame to frame (see SceneDamage): where the camera, the lights and the
// look stay, only what moved is drawn again, the 3D scene and the UI over it alike.
//
// The 3D scene fills the whole viewport (the cameras' aspect fit keeps the framing); the UI
// canvas is letterboxed inside it. A change of the viewport's shape refits every camera's field
// of view. The scene's edges are smoothed as the GL can afford (see Antialiasing, SceneTarget):
// multisampling on a GPU, none on a software renderer, unless the settings say otherwise
// ("render.antialiasing": "auto", "none", "fxaa" or "msaa"); "render.scale" (0.25 to 1, default
// 1) draws the scene at a fraction of the viewport's resolution. Main thread only.
#include <memory>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/render/gl/antialiasing.h"
#include "platform/render/gl/mesh_library.h"
#include "platform/render/gl/renderer3d.h"
#include "platform/render/gl/scene_target.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_stats.h"
#include "platform/render/scene/scene_frame_builder.h"
#include "platform/render/scene_damage.h"
#include "platform/render/ui/frame_overlay.h"
#include "platform/render/ui/ui_model_painter.h"
#include "platform/render/ui/ui_painter.h"

namespace ss {

class RenderSystem : public EngineSystem {
 public:
    RenderSystem();
    ~RenderSystem() override;

    // Builds shaders, buffers and fonts on the current context. False (logged) when it cannot;
    // Draw then does nothing.
    bool Init();
    bool Ready() const { return ready_; }
    // Framebuffer pixels the next frames are drawn into (the window's drawable size).
    void SetViewport(int width, int height);
    int ViewportWidth() const { return width_; }
    int ViewportHeight() const { return height_; }

    void Draw(float alpha) override;
    void SceneUnloading() override;

    // The two halves of Draw. Prepare is the CPU side (walking the scene, building the frame and
    // recording the UI; it may create meshes and upload the nets); Submit hands it all to GL.
    void Prepare(float alpha);
    void Submit();

    // What the last Prepare built.
    const RenderFrame& Frame() const { return frame_; }
    const SceneFrameBuilder::Counts& SceneCounts() const { return builder_.LastCounts(); }
    int UiGraphics() const { return uiGraphics_; }
    // What the last Submit cost.
    const RenderStats& SceneStats() const { return renderer_.Stats(); }
    const RenderStats& UiStats() const { return painter_.Stats(); }
    int DrawCalls() const { return renderer_.Stats().drawCalls + painter_.Stats().drawCalls; }

    FrameOverlay& Overlay() { return overlay_; }

    // What Init chose from the settings and the GL; tests and tools may override it.
    void SetAntialiasing(Antialiasing mode) { antialiasing_ = mode; }
    void SetRenderScale(float scale) { renderScale_ = scale; }
    // A still camera's picture is kept and only what moved in it redrawn; this draws the next
    // frame whole all the same, into the kept picture (the picture a partial redraw must match).
    void RedrawWhole() {
        damage_.Forget();
        wholeKept_ = true;
    }
    // How much of the 3D picture the last Submit drew anew (Same: none, the kept one shown).
    SceneDamage::Kind LastSceneDamage() const { return lastDamage_; }
    // What the last Submit drew with (a mode the GL cannot do falls back).
    Antialiasing AntialiasingInUse() const { return target_.Mode(); }

 private:
    Renderer3D renderer_;
    SceneTarget target_;
    UiPainter painter_;
    MeshLibrary meshes_;
    SceneFrameBuilder builder_;
    UiModelPainter uiModel_;
    FrameOverlay overlay_;
    SceneDamage damage_;
    RenderFrame frame_;
    int width_ = 0, height_ = 0;
    int uiGraphics_ = 0;
    Antialiasing antialiasing_ = Antialiasing::None;
    float renderScale_ = 1.0f;
    bool ready_ = false;
    bool prepared_ = false;
    bool kept_ = false;    // the target holds the last frame's whole picture
    bool keptUi_ = false;  // and the UI drawn over it
    bool submitted_ = false;
    bool wholeKept_ = false;
    std::vector<PixelRect> uiBoxes_;
    SceneDamage::Kind lastDamage_ = SceneDamage::Kind::Full;
};

}  // namespace ss
