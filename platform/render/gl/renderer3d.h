#pragma once
// Draws one frame of the 3D scene from a plain description: the draw items batched by mesh and
// shading (one instanced draw call per batch), opaque ones near to far, then the sky gradient
// wherever they left the background showing, then blended items and billboards. Lighting is
// per pixel: ambient plus up to RenderFrame::kMaxLights enabled lights, Lambert diffuse;
// emissive is added on top; fog last. Unlit items show their colour as is (fogged). Draws into
// the bound framebuffer, whose depth it clears; the UI goes on top afterwards.
//
// Lifetime: Init, Render and destruction with the GL context current; meshes named by the frame
// must be alive during Render. Main thread only.
#include <span>

#include "platform/render/gl/billboard_renderer.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/mesh_shaders.h"
#include "platform/render/gl/pixel_rect.h"
#include "platform/render/gl/shader_program.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_stats.h"

namespace ss {

class Renderer3D {
 public:
    Renderer3D() = default;
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Builds shaders and buffers. False (logged) if the GL context cannot run them; Render then
    // does nothing.
    bool Init();
    // Viewport size in framebuffer pixels; its aspect feeds a camera whose aspect is 0. With
    // `only`, just those pixels are drawn (and their depth cleared); the rest keep what they had.
    // `itemBoxes`, one per frame item, says where on screen each can draw at most (off the
    // screen: empty); a pass over one of `only` then leaves out the items that cannot reach it.
    void Render(const RenderFrame& frame, int viewportWidth, int viewportHeight,
                std::span<const PixelRect> only = {}, std::span<const PixelRect> itemBoxes = {});

    // Counts of the last Render.
    const RenderStats& Stats() const { return stats_; }
    // A frame that draws nothing (the last picture shown again) counts nothing.
    void ClearStats() { stats_ = {}; }
    // The batching of the last Render (for the developer overlay and tests).
    const DrawList& LastDrawList() const { return drawList_; }

 private:
    using BatchIterator = std::vector<DrawList::Batch>::const_iterator;
    void DrawPass(const RenderFrame& frame, const Mat4& view, const Mat4& projection);
    void DrawSky(const RenderSettings& settings);
    // The frame's enabled lights, split by kind, as the mesh shaders take them.
    void PackLights(const RenderFrame& frame);
    void UploadInstances();
    const MeshShaders::Variant* UseShader(const RenderFrame& frame, const Mat4& viewProjection, bool lit,
                                          bool flatFaces);
    void DrawBatches(const RenderFrame& frame, const Mat4& viewProjection, BatchIterator begin,
                     BatchIterator end);

    ShaderProgram sky_;
    int uSkyTop_ = -1, uSkyBottom_ = -1;
    MeshShaders shaders_;
    struct PackedLights {
        int directional = 0, point = 0;
        float directionalDirection[RenderFrame::kMaxLights * 3];
        float directionalColor[RenderFrame::kMaxLights * 3];
        float pointPosition[RenderFrame::kMaxLights * 3];
        float pointColor[RenderFrame::kMaxLights * 4];
    } lights_{};
    unsigned emptyVao_ = 0, instanceBuffer_ = 0;
    BillboardRenderer billboards_;
    DrawList drawList_;
    std::vector<DrawItem> passItems_;
    RenderStats stats_;
    bool ready_ = false;
};

}  // namespace ss
