/*
 * Draws a span of billboards as instances of one unit quad. Init builds the shader and records the
 * attribute layout in a vertex array; Draw then packs the billboards into a float array, uploads
 * it and issues the call. The packing order, the attribute sizes in Init and the shader's input
 * locations describe the same layout and must change together. Draw sets no blend or depth state,
 * so the caller must have it in place.
 */
#include "platform/render/gl/billboard_renderer.h"

#include <string>

#include "platform/render/gl/fog_glsl.h"
#include "platform/render/gl/gl.h"

namespace ss {

namespace {

constexpr int kFloatsPerBillboard = 10;  // position 3, size 2, colour 4, round 1

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aRound;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
out float vRound;
out float vDistance;
void main() {
    // Offsetting in view space keeps the quad square to the screen whatever the camera does.
    vec4 centre = uView * vec4(aCentre, 1.0);
    vec4 corner = centre + vec4(aCorner * aSize, 0.0, 0.0);
    vCorner = aCorner;
    vColor = aColor;
    vRound = aRound;
    vDistance = length(centre.xyz);
    gl_Position = uProjection * corner;
}
)";

// vCorner runs from -0.5 to 0.5, so length 0.5 is the circle that touches the quad's sides. A
// round billboard is solid up to 0.35, fades out by 0.5, and its corners (length about 0.71) are
// discarded.
constexpr const char* kFragmentMain = R"(
in vec2 vCorner;
in vec4 vColor;
in float vRound;
in float vDistance;
out vec4 fragColor;
void main() {
    float alpha = vColor.a;
    if (vRound > 0.5) alpha *= 1.0 - smoothstep(0.35, 0.5, length(vCorner));
    if (alpha <= 0.0) discard;
    fragColor = vec4(ApplyFog(vColor.rgb, vDistance), alpha);
}
)";

}  // namespace

BillboardRenderer::~BillboardRenderer() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (cornerBuffer_ != 0) glDeleteBuffers(1, &cornerBuffer_);
    if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
}

bool BillboardRenderer::Init() {
    // GLSL ES requires #version on the very first line, so it is put in front here, and the fog
    // code must precede the main that calls ApplyFog.
    const std::string fragment =
        std::string("#version 300 es\nprecision highp float;\n") + kFogGlsl + kFragmentMain;
    if (!program_.Build("billboard", kVertex, fragment.c_str())) return false;
    uView_ = program_.Uniform("uView");
    uProjection_ = program_.Uniform("uProjection");
    uFogMode_ = program_.Uniform("uFogMode");
    uFogColor_ = program_.Uniform("uFogColor");
    uFogParams_ = program_.Uniform("uFogParams");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &cornerBuffer_);
    glGenBuffers(1, &instanceBuffer_);
    glBindVertexArray(vao_);
    // Triangle strip order: bottom left, bottom right, top left, top right.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    // glVertexAttribPointer captures the buffer bound at that moment, so this bind has to come
    // before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = kFloatsPerBillboard * sizeof(float);
    const int sizes[4] = {3, 2, 4, 1};
    // Counted in floats: locations 1 to 4 start at 0, 3, 5 and 9, within a stride of 40 bytes.
    size_t offset = 0;
    for (GLuint loc = 1; loc <= 4; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, sizes[loc - 1], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        // Advances once per instance, so all four corners read the same billboard.
        glVertexAttribDivisor(loc, 1);
        offset += static_cast<size_t>(sizes[loc - 1]);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return LogGlErrors("BillboardRenderer::Init");
}

int BillboardRenderer::Draw(std::span<const Billboard> billboards, const Mat4& view, const Mat4& projection,
                            const RenderSettings& settings) {
    if (billboards.empty() || !program_.Valid()) return 0;
    // The vector is a member so that its capacity is reused from frame to frame.
    staging_.resize(billboards.size() * kFloatsPerBillboard);
    float* out = staging_.data();
    for (const Billboard& b : billboards) {
        *out++ = b.position.x;
        *out++ = b.position.y;
        *out++ = b.position.z;
        *out++ = b.size.x;
        *out++ = b.size.y;
        *out++ = b.color.r;
        *out++ = b.color.g;
        *out++ = b.color.b;
        *out++ = b.color.a;
        *out++ = b.round ? 1.0f : 0.0f;
    }
    program_.Use();
    glUniformMatrix4fv(uView_, 1, GL_FALSE, view.Data());
    glUniformMatrix4fv(uProjection_, 1, GL_FALSE, projection.Data());
    glUniform1i(uFogMode_, static_cast<int>(settings.fogMode));
    glUniform3f(uFogColor_, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform3f(uFogParams_, settings.fogDensity, settings.fogStart, settings.fogEnd);

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replaces the buffer's whole storage, so the count may differ each frame; the vertex array
    // refers to the buffer by name and stays valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)), staging_.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(billboards.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

}  // namespace ss
