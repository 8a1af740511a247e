#pragma once
// What part of the 3D picture a frame changes against the one before it, so a still scene with a
// few moving things (the menu: a figure at rest, spinning props) redraws only where something
// moved and shows the rest of the last picture again.
//
// Two frames draw the same pixel when everything the 3D pass reads for it is the same, bit for
// bit. The camera, the scene's look (fog, ambient, sky) and the lights touch every pixel: a change
// of any of them, or of the target's size, smoothing or scale, damages all of it. A draw item or
// billboard touches only the screen box of its bounds: one that changed (its mesh, the mesh's
// revision, its model matrix, its material, its place in the list) damages the boxes of its old
// and its new bounds. Draw order among unchanged items stays as it was (the draw list's sort is
// stable), so every pixel outside the damage is the last picture's.
//
// Main thread only. The meshes of the frame passed must be alive; those remembered from the last
// frame need not be (their bounds are kept, and a revision is never reused).
#include <span>
#include <vector>

#include "platform/math/mat4.h"
#include "platform/render/gl/antialiasing.h"
#include "platform/render/gl/pixel_rect.h"
#include "platform/render/render_frame.h"

namespace ss {

class SceneDamage {
 public:
    // At most this many separate boxes; more are merged into their nearest.
    static constexpr int kMaxRects = 8;

    // The picture the frame is drawn into.
    struct Target {
        int width = 0, height = 0;  // pixels the scene is drawn at
        Antialiasing mode = Antialiasing::None;
        float scale = 1.0f;
    };
    enum class Kind {
        Same,     // nothing to draw: the last picture is this frame's
        Partial,  // redraw Rects() only
        Full,     // redraw everything
    };

    // Compares `frame` with the one remembered and remembers `frame` in its place.
    Kind Compare(const RenderFrame& frame, const Target& target);
    // Adds to a Same or Partial result of the last Compare the boxes something drawn over the
    // scene in the same picture changed (the UI, when the picture kept holds it too); returns
    // what the frame must redraw then.
    Kind Include(std::span<const PixelRect> boxes, Kind kind);
    // Of the last Compare or Include that said Partial: the boxes to redraw, disjoint, inside
    // the target.
    const std::vector<PixelRect>& Rects() const { return rects_; }
    // Of the last Compare that did not say Full: where on the target each of the frame's items
    // can draw at most, in frame order (empty when off it).
    const std::vector<PixelRect>& ItemBoxes() const { return itemBoxes_; }
    // The next Compare says Full (nothing remembered).
    void Forget() { valid_ = false; }

 private:
    struct Remembered {
        const void* mesh = nullptr;  // compared, never dereferenced
        unsigned revision = 0;
        Mat4 model;
        Material material;
        Vec3 boundsMin, boundsMax;  // the mesh's own
    };

    bool SameWhole(const RenderFrame& frame, const Target& target) const;
    void Remember(const RenderFrame& frame, const Target& target);
    // Adds the screen box of a box in model space; false when it reaches behind the camera.
    bool AddBox(const Mat4& model, Vec3 min, Vec3 max);
    // The screen box of a box in model space (empty off the target); false when it reaches
    // behind the camera.
    bool ScreenBox(const Mat4& model, Vec3 min, Vec3 max, PixelRect& box) const;
    void Merge();
    // Merges the boxes and tells what they amount to.
    Kind Settle();

    Target target_;
    Camera camera_;
    RenderSettings settings_;
    std::vector<Light> lights_;
    std::vector<Remembered> items_;
    std::vector<Billboard> billboards_;
    Mat4 viewProjection_;
    std::vector<PixelRect> rects_;
    std::vector<PixelRect> itemBoxes_;
    bool valid_ = false;
};

}  // namespace ss
