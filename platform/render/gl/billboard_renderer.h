#pragma once
// Draws many camera-facing quads in one instanced call: rain, snow, sparks. They are blended,
// depth-tested against the scene but write no depth, and take the scene's fog. The simulation
// that moves them lives elsewhere; this only draws what it is given.
//
// Lifetime: Init, Draw and destruction with the GL context current. Main thread only.
#include <span>
#include <vector>

#include "platform/math/mat4.h"
#include "platform/render/gl/shader_program.h"
#include "platform/render/scene/billboard.h"
#include "platform/render/scene/render_settings.h"

namespace ss {

class BillboardRenderer {
 public:
    BillboardRenderer() = default;
    ~BillboardRenderer();
    BillboardRenderer(const BillboardRenderer&) = delete;
    BillboardRenderer& operator=(const BillboardRenderer&) = delete;

    bool Init();
    // Returns the number of draw calls made (0 or 1).
    int Draw(std::span<const Billboard> billboards, const Mat4& view, const Mat4& projection,
             const RenderSettings& settings);

 private:
    ShaderProgram program_;
    int uView_ = -1, uProjection_ = -1, uFogMode_ = -1, uFogColor_ = -1, uFogParams_ = -1;
    unsigned vao_ = 0, cornerBuffer_ = 0, instanceBuffer_ = 0;
    std::vector<float> staging_;
};

}  // namespace ss
