/*
 * Finds which pixels of a picture must be drawn again by comparing a frame with the one remembered
 * from the last call. A change of camera, settings, lights or target redraws it all; otherwise
 * each differing item or billboard adds the screen boxes of its old and new place, and Settle
 * merges them and judges whether partial drawing pays. Compare ends by remembering the new frame
 * as the measure for the next call. Include may then add more boxes to the same result.
 */
#include "platform/render/scene_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/gl/gpu_mesh.h"

namespace ss {

namespace {

// Plain values of floats only (vectors, colours, matrices): equal when every bit is, so a -0
// against a 0, or a NaN, counts as a change and nothing that might draw differently passes.
template <typename T>
bool Bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameCamera(const Camera& a, const Camera& b) {
    // Every field that affects the picture has to be listed in these comparisons: one left out
    // could change without anything being drawn again.
    return Bits(a.position, b.position) && Bits(a.rotation, b.rotation) &&
           Bits(a.verticalFov, b.verticalFov) && Bits(a.nearClip, b.nearClip) && Bits(a.farClip, b.farClip) &&
           Bits(a.aspect, b.aspect);
}

bool SameSettings(const RenderSettings& a, const RenderSettings& b) {
    return a.fogMode == b.fogMode && Bits(a.fogColor, b.fogColor) && Bits(a.fogDensity, b.fogDensity) &&
           Bits(a.fogStart, b.fogStart) && Bits(a.fogEnd, b.fogEnd) && Bits(a.ambientColor, b.ambientColor) &&
           Bits(a.ambientIntensity, b.ambientIntensity) && Bits(a.skyTopColor, b.skyTopColor) &&
           Bits(a.skyBottomColor, b.skyBottomColor);
}

bool SameLight(const Light& a, const Light& b) {
    return a.type == b.type && Bits(a.position, b.position) && Bits(a.direction, b.direction) &&
           Bits(a.color, b.color) && Bits(a.intensity, b.intensity) && Bits(a.range, b.range) &&
           a.enabled == b.enabled;
}

bool SameMaterial(const Material& a, const Material& b) {
    // Compared by field, not as a whole with memcmp: padding after the flags has no set value and
    // could differ between equal materials.
    return Bits(a.color, b.color) && Bits(a.emissive, b.emissive) && a.lit == b.lit &&
           a.doubleSided == b.doubleSided;
}

bool SameBillboard(const Billboard& a, const Billboard& b) {
    return Bits(a.position, b.position) && Bits(a.size, b.size) && Bits(a.color, b.color) &&
           a.round == b.round;
}

// A billboard's quad turns to face the camera: the box around every way it can turn.
float BillboardReach(const Billboard& b) { return 0.5f * std::hypot(b.size.x, b.size.y); }

bool Overlap(const PixelRect& a, const PixelRect& b) {
    // Inclusive, so boxes that only share an edge count: x 0 to 10 and x 10 to 20 overlap.
    return a.x <= b.Right() && b.x <= a.Right() && a.y <= b.Top() && b.y <= a.Top();
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.Right(), b.Right()) - x, std::max(a.Top(), b.Top()) - y};
}

}  // namespace

bool SceneDamage::SameWhole(const RenderFrame& frame, const Target& target) const {
    if (!valid_ || target.width != target_.width || target.height != target_.height ||
        target.mode != target_.mode || !Bits(target.scale, target_.scale))
        return false;
    if (!SameCamera(frame.camera, camera_) || !SameSettings(frame.settings, settings_) ||
        frame.lights.size() != lights_.size())
        return false;
    for (size_t i = 0; i < lights_.size(); ++i)
        if (!SameLight(frame.lights[i], lights_[i])) return false;
    return true;
}

SceneDamage::Kind SceneDamage::Compare(const RenderFrame& frame, const Target& target) {
    rects_.clear();
    Kind kind = Kind::Full;
    if (SameWhole(frame, target)) {
        bool everywhere = false;
        // Runs to the longer list, so an item added or removed at the end has one side null: with
        // 5 before and 3 now, items 3 and 4 are boxed only where they were.
        const size_t items = std::max(frame.items.size(), items_.size());
        for (size_t i = 0; i < items && !everywhere; ++i) {
            const DrawItem* now = i < frame.items.size() ? &frame.items[i] : nullptr;
            const Remembered* was = i < items_.size() ? &items_[i] : nullptr;
            // The remembered mesh pointer is only compared, as the mesh may be gone by now; its
            // old bounds come from the copies. The revision tells apart two states of the same
            // mesh.
            if (now != nullptr && was != nullptr && now->mesh == was->mesh &&
                (now->mesh == nullptr || now->mesh->Revision() == was->revision) &&
                Bits(now->model, was->model) && SameMaterial(now->material, was->material))
                continue;
            // Both places count: the old one must be painted over and the new one drawn. These
            // boxes use the matrix kept from the last frame, which still holds as camera and
            // target size are unchanged.
            if (was != nullptr && was->mesh != nullptr)
                everywhere |= !AddBox(was->model, was->boundsMin, was->boundsMax);
            if (now != nullptr && now->mesh != nullptr)
                everywhere |= !AddBox(now->model, now->mesh->BoundsMin(), now->mesh->BoundsMax());
        }
        const size_t billboards = std::max(frame.billboards.size(), billboards_.size());
        for (size_t i = 0; i < billboards && !everywhere; ++i) {
            const Billboard* now = i < frame.billboards.size() ? &frame.billboards[i] : nullptr;
            const Billboard* was = i < billboards_.size() ? &billboards_[i] : nullptr;
            if (now != nullptr && was != nullptr && SameBillboard(*now, *was)) continue;
            for (const Billboard* b : {was, now}) {
                if (b == nullptr) continue;
                const float r = BillboardReach(*b);
                everywhere |=
                    !AddBox(Mat4::Identity(), b->position - Vec3{r, r, r}, b->position + Vec3{r, r, r});
            }
        }
        if (!everywhere) kind = Settle();
    }
    // After the comparison, which needs the old frame, and before the boxes below, which need the
    // new matrix and target size.
    Remember(frame, target);
    itemBoxes_.clear();
    if (kind != Kind::Partial) rects_.clear();
    // A Same frame may turn Partial yet (see Include).
    if (kind == Kind::Full) return kind;
    for (const DrawItem& item : frame.items) {
        PixelRect box;
        // An empty box keeps the list in step with frame.items; an item with no bounded box is
        // taken to cover everything.
        if (item.mesh == nullptr)
            box = {};
        else if (!ScreenBox(item.model, item.mesh->BoundsMin(), item.mesh->BoundsMax(), box))
            box = {0, 0, target.width, target.height};
        itemBoxes_.push_back(box);
    }
    return kind;
}

SceneDamage::Kind SceneDamage::Include(std::span<const PixelRect> boxes, Kind kind) {
    if (kind == Kind::Full) return kind;
    for (const PixelRect& b : boxes) {
        // Cut to the picture: a box from -5 to 20 becomes 0 to 20, and one wholly outside is
        // dropped.
        const int left = std::max(b.x, 0), right = std::min(b.Right(), target_.width);
        const int bottom = std::max(b.y, 0), top = std::min(b.Top(), target_.height);
        if (right > left && top > bottom) rects_.push_back({left, bottom, right - left, top - bottom});
    }
    // Runs over the earlier boxes too, so Same can become Partial and Partial can become Full.
    kind = Settle();
    if (kind != Kind::Partial) rects_.clear();
    return kind;
}

SceneDamage::Kind SceneDamage::Settle() {
    Merge();
    long long area = 0;
    for (const PixelRect& r : rects_) area += r.Area();
    // Past most of the picture, the passes cost more than one pass over all of it.
    const long long whole = static_cast<long long>(target_.width) * target_.height;
    // Merged boxes do not overlap, so the sum counts each pixel once. In a 100 x 100 picture 7500
    // pixels are still Partial and 7501 are Full.
    return rects_.empty() ? Kind::Same : area * 4 > whole * 3 ? Kind::Full : Kind::Partial;
}

void SceneDamage::Remember(const RenderFrame& frame, const Target& target) {
    target_ = target;
    camera_ = frame.camera;
    settings_ = frame.settings;
    lights_ = frame.lights;
    billboards_ = frame.billboards;
    items_.resize(frame.items.size());
    for (size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        Remembered& r = items_[i];
        r.mesh = item.mesh;
        r.revision = item.mesh ? item.mesh->Revision() : 0u;
        r.model = item.model;
        r.material = item.material;
        r.boundsMin = item.mesh ? item.mesh->BoundsMin() : Vec3{};
        r.boundsMax = item.mesh ? item.mesh->BoundsMax() : Vec3{};
    }
    // The same viewport aspect as Renderer3D's, so the boxes land where the pixels do.
    const float aspect = static_cast<float>(target.width) / static_cast<float>(std::max(1, target.height));
    viewProjection_ = camera_.Projection(aspect) * camera_.View();
    // A picture with no area is not remembered as valid, so the next one is drawn in full.
    valid_ = target.width > 0 && target.height > 0;
}

bool SceneDamage::AddBox(const Mat4& model, Vec3 min, Vec3 max) {
    PixelRect box;
    // False means the box could not be bounded, which Compare turns into a full redraw; a box off
    // the picture adds nothing and is still a success.
    if (!ScreenBox(model, min, max, box)) return false;
    if (box.width > 0 && box.height > 0) rects_.push_back(box);
    return true;
}

bool SceneDamage::ScreenBox(const Mat4& model, Vec3 min, Vec3 max, PixelRect& box) const {
    const Mat4 m = viewProjection_ * model;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
        const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        // At or behind the eye the box has no bounded screen box.
        if (!(w > 1e-5f)) return false;
        const float x = (m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3)) / w;
        const float y = (m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3)) / w;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return false;
    // Normalised to pixels, a pixel wider on every side for rounding; off the picture it is none.
    const float w = static_cast<float>(target_.width), h = static_cast<float>(target_.height);
    // From -1..1 to pixels: x0 of -0.5 in a picture 200 wide lands at 50 and gives 49, x1 of 0.5
    // lands at 150 and gives 151.
    const float left = std::clamp(std::floor((x0 * 0.5f + 0.5f) * w) - 1.0f, 0.0f, w);
    const float right = std::clamp(std::ceil((x1 * 0.5f + 0.5f) * w) + 1.0f, 0.0f, w);
    const float bottom = std::clamp(std::floor((y0 * 0.5f + 0.5f) * h) - 1.0f, 0.0f, h);
    const float top = std::clamp(std::ceil((y1 * 0.5f + 0.5f) * h) + 1.0f, 0.0f, h);
    box = {};
    if (right <= left || top <= bottom) return true;
    box = {static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right - left),
           static_cast<int>(top - bottom)};
    return true;
}

void SceneDamage::Merge() {
    for (;;) {
        // Boxes that touch become one: a pixel is drawn once.
        bool merged = false;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j)
                if (Overlap(rects_[i], rects_[j])) {
                    rects_[i] = Union(rects_[i], rects_[j]);
                    rects_.erase(rects_.begin() + static_cast<long>(j));
                    merged = true;
                    j = i;  // the grown box may touch ones already passed
                }
        // A box that grew may now touch one before it, so the pass repeats until nothing joins.
        if (merged) continue;
        if (rects_.size() <= static_cast<size_t>(kMaxRects)) return;
        // Too many passes: join the two whose union adds the fewest pixels.
        size_t bestI = 0, bestJ = 1;
        long long best = -1;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                // Never negative, as the boxes no longer overlap, so -1 can mark that none is
                // chosen yet. Two 10 x 10 boxes side by side with a gap of 10 have a union of 300
                // and cost 100 extra.
                const long long extra =
                    Union(rects_[i], rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
                if (best < 0 || extra < best) best = extra, bestI = i, bestJ = j;
            }
        rects_[bestI] = Union(rects_[bestI], rects_[bestJ]);
        // One box fewer each time, and then round again, since the union may touch others.
        rects_.erase(rects_.begin() + static_cast<long>(bestJ));
    }
}

}  // namespace ss
