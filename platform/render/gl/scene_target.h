#pragma once
// Where the 3D scene is drawn before it reaches the screen, and the pass that puts it there:
//   None, full scale   straight into the screen's framebuffer; nothing to resolve; or, kept for
//                      the next frame, into a texture copied onto the screen as it is
//   Fxaa               into a texture, then an FXAA-like pass onto the screen
//   Msaa               into a multisampled framebuffer, resolved into a texture, then copied
// A render scale below 1 draws the scene into a smaller texture that the last pass stretches
// over the screen (fewer pixels to shade, a softer picture). The UI is drawn afterwards, on the
// screen at full resolution.
//
// Lifetime: Init, Begin, Resolve and destruction with the GL context current. Main thread only.
#include "platform/render/gl/antialiasing.h"
#include "platform/render/gl/shader_program.h"

namespace ss {

class SceneTarget {
 public:
    static constexpr float kMinScale = 0.25f;

    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Readies the target. The pass shaders are built when the scene first goes offscreen (a
    // software renderer drawing straight to the screen at full scale never needs them); when
    // they do not build (logged), Begin draws straight to the screen from then on.
    bool Init();
    // Binds the framebuffer the scene goes into, (re)made for this screen size, mode and scale
    // (clamped to [kMinScale, 1]). A mode the GL cannot do falls back to Fxaa, then to None
    // (logged once). `keep` draws offscreen even where the screen would do, so the picture stays
    // for the next frame (see Kept).
    void Begin(int screenWidth, int screenHeight, Antialiasing mode, float scale, bool keep = false);
    // The size the scene is drawn at for a screen size and scale.
    static int ScaledSize(int screenSize, float scale);
    // Whether this frame's Begin made new buffers: a picture drawn into the old ones is gone.
    bool Remade() const { return remade_; }
    // Whether the scene goes into a single-sampled texture this frame, which holds the picture
    // until the next frame draws over it (multisampled pictures are resolved and dropped).
    bool Kept() const { return drawing_ && mode_ != Antialiasing::Msaa; }
    // The size to draw the scene at (the viewport for Renderer3D).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // What Begin settled on.
    Antialiasing Mode() const { return mode_; }
    // Puts the scene on the screen's framebuffer, which it leaves bound.
    void Resolve();

 private:
    bool BuildPasses();
    bool Make(Antialiasing mode);
    void Release();

    ShaderProgram copy_, fxaa_;
    int uCopyScene_ = -1, uFxaaScene_ = -1, uFxaaTexel_ = -1;
    unsigned vao_ = 0;
    unsigned sceneFbo_ = 0, sceneTexture_ = 0, sceneDepth_ = 0;  // single-sampled
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0, width_ = 0, height_ = 0;
    Antialiasing wanted_ = Antialiasing::None, mode_ = Antialiasing::None;
    bool offscreen_ = false;  // the offscreen buffers are made
    bool drawing_ = false;    // and this frame draws into them
    bool remade_ = false;
    bool attempted_ = false;  // offscreen buffers were tried for the current sizes and mode
    bool ready_ = false;
    bool passesBuilt_ = false;
};

}  // namespace ss
