/*
 * Chooses the framebuffer the scene is drawn into, keeps its buffers between frames, and brings
 * the result to the screen. A frame calls Begin, draws at Width() by Height(), then calls Resolve.
 * Begin compares the request with the stored sizes and mode and remakes the buffers through
 * Release and Make when they differ, stepping down to a simpler mode if Make fails. Resolve
 * follows the mode Begin settled on: multisampled colour goes into the texture first, and the
 * texture reaches the screen by a blit or a shader pass.
 */
#include "platform/render/gl/scene_target.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/gl.h"

namespace ss {

namespace {

// A triangle that covers the screen, made from the vertex id alone.
constexpr const char* kVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Reads through the texture's linear filter, so the same shader serves a one-to-one copy and the
// stretch from a smaller scene.
constexpr const char* kCopy = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

// Finds edges by the brightness of the four diagonal neighbours and blends along them, up to
// eight texels; where nothing changes the direction is zero and the pixel stays as it is.
constexpr const char* kFxaa = R"(#version 300 es
precision highp float;
uniform sampler2D uScene;
uniform vec2 uTexel;
in vec2 vUv;
out vec4 fragColor;
const float kReduceMin = 1.0 / 128.0;
const float kReduceMul = 1.0 / 8.0;
const float kSpanMax = 8.0;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 rgbM = texture(uScene, vUv).rgb;
    float lumaNW = Luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
    float lumaNE = Luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
    float lumaSW = Luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
    float lumaSE = Luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
    float lumaM = Luma(rgbM);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * kReduceMul, kReduceMin);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, -kSpanMax, kSpanMax) * uTexel;
    vec3 rgbA = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lumaB = Luma(rgbB);
    fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, 1.0);
}
)";

// Starts at 0, so a query that writes nothing counts as no multisampling.
int MaxSamples() {
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples;
}

}  // namespace

// The vertex array is deleted here and not in Release, because it does not depend on the size and
// must outlive a resize.
SceneTarget::~SceneTarget() {
    Release();
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// Makes no GL calls. ready_ is assumed true until BuildPasses finds otherwise, and clearing
// passesBuilt_ lets a repeated Init build the passes again.
bool SceneTarget::Init() {
    ready_ = true;
    passesBuilt_ = false;
    return true;
}

bool SceneTarget::BuildPasses() {
    if (passesBuilt_) return ready_;
    // Set before building, so a failure is remembered in ready_ and later frames do not compile
    // the same shaders again.
    passesBuilt_ = true;
    ready_ = copy_.Build("scene copy", kVertex, kCopy) && fxaa_.Build("fxaa", kVertex, kFxaa);
    if (!ready_) {
        Log::Warn("SceneTarget: pass shaders unavailable; the scene is drawn straight to the screen");
        return false;
    }
    uCopyScene_ = copy_.Uniform("uScene");
    uFxaaScene_ = fxaa_.Uniform("uScene");
    uFxaaTexel_ = fxaa_.Uniform("uTexel");
    if (vao_ == 0) glGenVertexArrays(1, &vao_);
    LogGlErrors("SceneTarget::BuildPasses");
    return true;
}

// Works on a half-made set, since 0 marks an object that was not created. Zeroing the names makes
// a second call harmless, which Begin relies on when a fallback fails. mode_ is left as it was;
// Begin resets it.
void SceneTarget::Release() {
    if (sceneFbo_ != 0) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneTexture_ != 0) glDeleteTextures(1, &sceneTexture_);
    if (sceneDepth_ != 0) glDeleteRenderbuffers(1, &sceneDepth_);
    if (msaaFbo_ != 0) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_ != 0) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_ != 0) glDeleteRenderbuffers(1, &msaaDepth_);
    sceneFbo_ = sceneTexture_ = sceneDepth_ = msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    offscreen_ = false;
    drawing_ = false;
}

int SceneTarget::ScaledSize(int screenSize, float scale) {
    // A scale that is not finite counts as 1, because clamp would pass a NaN through.
    scale = std::clamp(std::isfinite(scale) ? scale : 1.0f, kMinScale, 1.0f);
    // Rounds to the nearest pixel, with at least one: 1080 at 0.5 gives 540, while 1 at 0.25
    // rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(screenSize) * scale)));
}

void SceneTarget::Begin(int screenWidth, int screenHeight, Antialiasing mode, float scale, bool keep) {
    int width = ScaledSize(screenWidth, scale);
    int height = ScaledSize(screenHeight, scale);
    bool offscreen = keep || mode != Antialiasing::None || width != screenWidth || height != screenHeight;
    // BuildPasses runs just when an offscreen picture is wanted, which delays shader building
    // until that moment.
    if (offscreen && (!ready_ || !BuildPasses())) {
        // Without the pass shaders nothing could put an offscreen picture on the screen.
        mode = Antialiasing::None;
        width = screenWidth;
        height = screenHeight;
        offscreen = false;
    }
    remade_ = false;
    // A picture kept for a still scene keeps its buffers while the scene moves and goes straight
    // to the screen, so stopping again costs no new buffers.
    if (screenWidth != screenWidth_ || screenHeight != screenHeight_ || width != width_ ||
        height != height_ || mode != wanted_ || (offscreen && !attempted_)) {
        // The last condition above covers a target that has so far drawn straight to the screen:
        // sizes and mode may be unchanged when keep is first set, yet no buffers were tried. When
        // keep is dropped again nothing differs, so the buffers stay.
        Release();
        remade_ = true;
        attempted_ = offscreen;
        screenWidth_ = screenWidth;
        screenHeight_ = screenHeight;
        width_ = width;
        height_ = height;
        // Stores the request, not the outcome in mode_. If Msaa ends up as Fxaa, the next Msaa
        // request still matches here, whereas comparing with mode_ would remake the buffers every
        // frame.
        wanted_ = mode;
        mode_ = Antialiasing::None;
        if (offscreen) {
            // A GL without multisampled framebuffers still gets smooth edges.
            if (Make(mode)) {
                mode_ = mode;
            } else if (Release(), mode == Antialiasing::Msaa && Make(Antialiasing::Fxaa)) {
                // The comma expression released the failed attempt before this second Make, which
                // would otherwise overwrite the names of objects still alive.
                mode_ = Antialiasing::Fxaa;
            } else {
                Release();
            }
            if (!offscreen_) {
                // Drawing now goes to the screen, so the viewport size must be the screen's and
                // not the scaled one.
                width_ = screenWidth;
                height_ = screenHeight;
            }
        }
    }
    // Buffers may exist without being used this frame, so Kept and Resolve go by this flag and not
    // by offscreen_.
    drawing_ = offscreen && offscreen_;
    glBindFramebuffer(GL_FRAMEBUFFER, mode_ == Antialiasing::Msaa ? msaaFbo_ : drawing_ ? sceneFbo_ : 0);
}

// Creates the buffers at width_ by height_, which Begin must set first. On failure it returns
// false with the objects made so far still in the members, and the caller has to Release them.
bool SceneTarget::Make(Antialiasing mode) {
    glGenTextures(1, &sceneTexture_);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    // This storage is immutable, so a new size needs a new texture and not another call on the old
    // one.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width_, height_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The FXAA pass reads up to four texels to either side; clamping keeps those reads at a border
    // from wrapping round to the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
    // With Msaa the depth test happens in the multisampled buffer, and this framebuffer just
    // receives resolved colour.
    if (mode != Antialiasing::Msaa) {
        glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && mode == Antialiasing::Msaa) {
        // Uses at most four samples: a limit of 8 gives 4, and a limit of 1 or 0 counts as
        // failure, which sends Begin to Fxaa.
        const int samples = std::min(4, MaxSamples());
        complete = samples > 1;
        if (complete) {
            glGenRenderbuffers(1, &msaaColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
            glGenRenderbuffers(1, &msaaDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
            // Colour and depth must have the same sample count, or the framebuffer is incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
            glGenFramebuffers(1, &msaaFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!complete)
            Log::WarnOnce("SceneTarget: no multisampled framebuffer; smoothing edges with FXAA instead");
    } else if (!complete) {
        Log::WarnOnce("SceneTarget: no offscreen framebuffer; the scene is drawn straight to the screen");
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    LogGlErrors("SceneTarget::Make");
    offscreen_ = complete;
    return complete;
}

// Does nothing when the scene was drawn straight to the screen, so the caller need not check the
// mode.
void SceneTarget::Resolve() {
    if (!drawing_) return;
    // The depth is not needed past this point; saying so spares a tiled GPU writing it out.
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    if (mode_ == Antialiasing::Msaa) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
        // This blit merges the samples of each pixel. ES 3.0 requires equal rectangles and
        // matching colour formats for it, so any stretching is left to the shader pass below.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        // The colour is already in the scene texture, so the multisampled copy can be dropped
        // together with its depth.
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, both);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        // Colour is left out of the list, since the steps below read it and a kept picture must
        // last into the next frame.
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    if (mode_ == Antialiasing::None && width_ == screenWidth_ && height_ == screenHeight_) {
        // A kept picture of the screen's own size: copied pixel for pixel, the very values the
        // scene would have left on the screen drawn straight to it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth_, screenHeight_);
        LogGlErrors("SceneTarget::Resolve");
        return;
    }
    // Has to come before the texture is sampled: drawing into the framebuffer that holds the same
    // texture is undefined.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth_, screenHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The clockwise front-face setting from Renderer3D may still be in force, and would cull this
    // counter-clockwise triangle.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    if (mode_ == Antialiasing::Fxaa) {
        fxaa_.Use();
        glUniform1i(uFxaaScene_, 0);
        // The size of one texel of the scene, not of the screen, because neighbours are looked up
        // in the scene texture; a width of 800 gives 0.00125.
        glUniform2f(uFxaaTexel_, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    } else {
        copy_.Use();
        glUniform1i(uCopyScene_, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    LogGlErrors("SceneTarget::Resolve");
}

}  // namespace ss
