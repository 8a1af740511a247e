#include "platform/render/gl/renderer3d.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/render/gl/fog_glsl.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gpu_mesh.h"

namespace ss {

namespace {

// A triangle that covers the screen, made from the vertex id alone.
constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
in float vHeight;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uSkyBottom, uSkyTop, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec3 aEmissive;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmissive;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vColor = aColor;
    vEmissive = aEmissive;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragmentMain = R"(
const int kMaxLights = 8;
uniform int uLit;
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[kMaxLights];  // w 0: xyz is the direction towards the light; w 1: a point
uniform vec4 uLightColor[kMaxLights];     // rgb colour times intensity, a range
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmissive;
out vec4 fragColor;
void main() {
    vec3 color = vColor.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        for (int i = 0; i < kMaxLights; ++i) {
            if (i >= uLightCount) break;
            vec3 toLight = uLightPosition[i].xyz;
            float fade = 1.0;
            if (uLightPosition[i].w > 0.5) {
                toLight -= vWorld;
                float d = length(toLight);
                toLight /= max(d, 1e-4);
                float x = clamp(d / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
                fade = (1.0 - x * x) * (1.0 - x * x);
            }
            light += uLightColor[i].rgb * (max(dot(n, toLight), 0.0) * fade);
        }
        color *= light;
    }
    color += vEmissive;
    fragColor = vec4(ApplyFog(color, distance(vWorld, uCameraPosition)), vColor.a);
}
)";

constexpr GLuint kFirstInstanceLocation = 3;

}  // namespace

Renderer3D::~Renderer3D() {
    if (emptyVao_ != 0) glDeleteVertexArrays(1, &emptyVao_);
    if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
}

bool Renderer3D::Init() {
    const std::string meshFragment =
        std::string("#version 300 es\nprecision highp float;\n") + kFogGlsl + kMeshFragmentMain;
    ready_ = sky_.Build("sky", kSkyVertex, kSkyFragment) &&
             mesh_.Build("mesh", kMeshVertex, meshFragment.c_str()) && billboards_.Init();
    if (!ready_) {
        Log::Warn("Renderer3D: shaders unavailable, the scene will not be drawn");
        return false;
    }
    uSkyTop_ = sky_.Uniform("uSkyTop");
    uSkyBottom_ = sky_.Uniform("uSkyBottom");
    u_.viewProjection = mesh_.Uniform("uViewProjection");
    u_.cameraPosition = mesh_.Uniform("uCameraPosition");
    u_.lit = mesh_.Uniform("uLit");
    u_.ambient = mesh_.Uniform("uAmbient");
    u_.lightCount = mesh_.Uniform("uLightCount");
    u_.lightPosition = mesh_.Uniform("uLightPosition");
    u_.lightColor = mesh_.Uniform("uLightColor");
    u_.fogMode = mesh_.Uniform("uFogMode");
    u_.fogColor = mesh_.Uniform("uFogColor");
    u_.fogParams = mesh_.Uniform("uFogParams");
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    return LogGlErrors("Renderer3D::Init");
}

void Renderer3D::Render(const RenderFrame& frame, int viewportWidth, int viewportHeight) {
    stats_ = {};
    if (!ready_ || viewportWidth <= 0 || viewportHeight <= 0) return;
    glViewport(0, 0, viewportWidth, viewportHeight);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawSky(frame.settings);

    const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    const Mat4 view = frame.camera.View();
    const Mat4 projection = frame.camera.Projection(aspect);

    drawList_.Build(frame.items, frame.camera.position);
    if (drawList_.Skipped() > 0) Log::WarnOnce("Renderer3D: draw items without a mesh skipped");
    if (!drawList_.Batches().empty()) {
        SetSceneUniforms(frame, projection * view);
        DrawBatches();
    }

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int billboardCalls = billboards_.Draw(frame.billboards, view, projection, frame.settings);
    stats_.drawCalls += billboardCalls;
    if (billboardCalls > 0) {
        stats_.instances += static_cast<int>(frame.billboards.size());
        stats_.triangles += 2 * static_cast<int>(frame.billboards.size());
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    LogGlErrors("Renderer3D::Render");
}

void Renderer3D::DrawSky(const RenderSettings& s) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    glUniform3f(uSkyTop_, s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b);
    glUniform3f(uSkyBottom_, s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

void Renderer3D::SetSceneUniforms(const RenderFrame& frame, const Mat4& viewProjection) {
    const RenderSettings& s = frame.settings;
    mesh_.Use();
    glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, viewProjection.Data());
    glUniform3f(u_.cameraPosition, frame.camera.position.x, frame.camera.position.y, frame.camera.position.z);
    glUniform3f(u_.ambient, s.ambientColor.r * s.ambientIntensity, s.ambientColor.g * s.ambientIntensity,
                s.ambientColor.b * s.ambientIntensity);
    glUniform1i(u_.fogMode, static_cast<int>(s.fogMode));
    glUniform3f(u_.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
    glUniform3f(u_.fogParams, s.fogDensity, s.fogStart, s.fogEnd);

    float positions[RenderFrame::kMaxLights * 4] = {};
    float colors[RenderFrame::kMaxLights * 4] = {};
    int count = 0;
    for (const Light& light : frame.lights) {
        if (!light.enabled) continue;
        if (count == RenderFrame::kMaxLights) {
            Log::WarnOnce("Renderer3D: more than ", RenderFrame::kMaxLights, " lights; extra ones dropped");
            break;
        }
        // Directional: w = 0 and the way towards the light; point: w = 1 and where it is.
        const bool directional = light.type == LightType::Directional;
        const Vec3 where = directional ? (-light.direction).Normalized() : light.position;
        const float packedPosition[4] = {where.x, where.y, where.z, directional ? 0.0f : 1.0f};
        const float packedColor[4] = {light.color.r * light.intensity, light.color.g * light.intensity,
                                      light.color.b * light.intensity, light.range};
        std::copy(packedPosition, packedPosition + 4, positions + count * 4);
        std::copy(packedColor, packedColor + 4, colors + count * 4);
        ++count;
    }
    glUniform1i(u_.lightCount, count);
    glUniform4fv(u_.lightPosition, RenderFrame::kMaxLights, positions);
    glUniform4fv(u_.lightColor, RenderFrame::kMaxLights, colors);
}

void Renderer3D::DrawBatches() {
    const auto& instances = drawList_.Instances();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawList::Instance)),
                 instances.data(), GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes are wound counter-clockwise seen from outside; the view mirrors z, so on screen a
    // front face turns clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    int lit = -1;
    for (const DrawList::Batch& batch : drawList_.Batches()) {
        if (batch.mesh->Empty()) continue;  // a mesh whose upload failed (already logged)
        if (batch.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (batch.blended) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        if (lit != static_cast<int>(batch.lit)) {
            lit = static_cast<int>(batch.lit);
            glUniform1i(u_.lit, lit);
        }
        glBindVertexArray(batch.mesh->VertexArray());
        // ES 3.0 has no base instance, so each batch points the instance attributes at its slice.
        const size_t base = static_cast<size_t>(batch.firstInstance) * sizeof(DrawList::Instance);
        const GLsizei stride = sizeof(DrawList::Instance);
        for (GLuint col = 0; col < 4; ++col) {
            const GLuint loc = kFirstInstanceLocation + col;
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(DrawList::Instance, model) +
                                                                col * 4 * sizeof(float)));
            glVertexAttribDivisor(loc, 1);
        }
        for (GLuint col = 0; col < 3; ++col) {
            const GLuint loc = kFirstInstanceLocation + 4 + col;
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(DrawList::Instance, normal) +
                                                                col * 3 * sizeof(float)));
            glVertexAttribDivisor(loc, 1);
        }
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(DrawList::Instance, color)));
        glVertexAttribDivisor(10, 1);
        glEnableVertexAttribArray(11);
        glVertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(DrawList::Instance, emissive)));
        glVertexAttribDivisor(11, 1);

        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                                batch.instanceCount);
        ++stats_.drawCalls;
        ++stats_.batches;
        stats_.instances += batch.instanceCount;
        stats_.triangles += batch.mesh->IndexCount() / 3 * batch.instanceCount;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace ss
