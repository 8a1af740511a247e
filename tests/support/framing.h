#pragma once
// What the player sees of the figure and the HUD, measured on the UI model and the camera rather
// than on pixels: the figure's box on the canvas (every drawn body part, as the bounding sphere
// of its mesh, through the scene camera) and the canvas rects of the HUD graphics drawn over
// play. Canvas units: 1080 x 1920, origin top left, y down.
#include <algorithm>
#include <string>
#include <vector>

#include "game/camera/CanvasProjection.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_alpha.h"
#include "platform/ui/ui_draw_order.h"

namespace ss::test {

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The union of the figure's drawn parts on the canvas; an empty rect when none is in view. Each
// part counts by its real extent: a box by its corners, a capsule or cylinder by the ends of its
// axis widened by its radius, a sphere by its centre widened by its radius.
inline Rect FigureBox(const Object& figure, const CanvasProjection& view) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    auto add = [&](Vec3 world, float radius) {
        Vec2 at;
        if (!view.ToCanvas(world, at)) return;
        const float r = radius * view.UnitsPerMetre(world);
        x0 = std::min(x0, at.x - r);
        y0 = std::min(y0, at.y - r);
        x1 = std::max(x1, at.x + r);
        y1 = std::max(y1, at.y + r);
    };
    for (MeshRenderer* mesh : figure.GetComponentsInChildren<MeshRenderer>()) {
        if (!mesh->Enabled() || !mesh->GetObject().ActiveInHierarchy()) continue;
        const Transform& tr = mesh->GetTransform();
        const Vec3 s = tr.LossyScale();
        const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        const Vec3 c = mesh->center;
        switch (mesh->mesh) {
            case MeshRenderer::Shape::Box:
            case MeshRenderer::Shape::Plane:
                for (int i = 0; i < 8; ++i) {
                    const Vec3 half = mesh->size * 0.5f;
                    add(tr.TransformPoint(c + Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                   i & 4 ? half.z : -half.z}),
                        0);
                }
                break;
            case MeshRenderer::Shape::Sphere:
                add(tr.TransformPoint(c), mesh->radius * scale);
                break;
            case MeshRenderer::Shape::Capsule:
            case MeshRenderer::Shape::Cylinder: {
                const float reach = mesh->mesh == MeshRenderer::Shape::Capsule
                                        ? std::max(0.0f, mesh->height * 0.5f - mesh->radius)
                                        : mesh->height * 0.5f;
                const Vec3 axis = mesh->direction == MeshRenderer::Axis::X   ? Vec3{1, 0, 0}
                                  : mesh->direction == MeshRenderer::Axis::Y ? Vec3{0, 1, 0}
                                                                             : Vec3{0, 0, 1};
                add(tr.TransformPoint(c + axis * reach), mesh->radius * scale);
                add(tr.TransformPoint(c - axis * reach), mesh->radius * scale);
                break;
            }
        }
    }
    if (x1 < x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

struct HudRect {
    std::string path;
    Rect rect;
};

// Every visible graphic drawn under `panel` (a path from the scene root), but the ones listed
// in `except` (path prefixes) and fully transparent ones.
inline std::vector<HudRect> HudRects(const World& world, const std::string& panel,
                                     const std::vector<std::string>& except) {
    std::vector<HudRect> out;
    for (const UiDrawOrder::Item& item : UiDrawOrder::Build(world)) {
        const Object& o = item.graphic->GetObject();
        const std::string path = o.Path();
        if (path.rfind(panel + "/", 0) != 0) continue;
        if (std::any_of(except.begin(), except.end(),
                        [&](const std::string& e) { return path.rfind(e, 0) == 0; }))
            continue;
        if (item.graphic->color.a <= 0.01f || UiAlpha::Get(o) <= 0.01f) continue;
        out.push_back({path, RectTransform::CanvasRectOf(o)});
    }
    return out;
}

}  // namespace ss::test
