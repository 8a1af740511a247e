#pragma once
// Everything Renderer3D needs for one frame. The caller owns it and may keep one and Clear() it
// every frame so the vectors keep their capacity.
#include <vector>

#include "platform/render/gl/draw_item.h"
#include "platform/render/scene/billboard.h"
#include "platform/render/scene/camera.h"
#include "platform/render/scene/light.h"
#include "platform/render/scene/render_settings.h"

namespace ss {

struct RenderFrame {
    static constexpr int kMaxLights = 8;  // enabled lights beyond this are dropped (logged once)

    Camera camera;
    RenderSettings settings;
    std::vector<Light> lights;
    std::vector<DrawItem> items;
    std::vector<Billboard> billboards;

    void Clear() {
        lights.clear();
        items.clear();
        billboards.clear();
    }
};

}  // namespace ss
