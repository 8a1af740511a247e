/*
 * Draws a frame in one or more passes that share a single draw list, light set and statistics
 * record. Render builds and uploads the instance list, packs the lights, then runs DrawPass once
 * for the whole viewport or once per requested rectangle under a scissor. A pass clears depth,
 * draws opaque batches, fills the gaps with the sky, and adds blended batches and billboards. The
 * order matters: instances must be uploaded and lights packed before a pass, because DrawBatches
 * addresses slices of the instance buffer and UseShader reads the packed lights. The drawing steps
 * set the GL state they depend on themselves.
 */
#include "platform/render/gl/renderer3d.h"

#include <algorithm>
#include <cstddef>
#include <string>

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

// Vertex 2 lies at y = 3 and carries a height of 2, but the visible part, y from -1 to 1, gives
// heights from 0 at the bottom edge to 1 at the top.
constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
in float vHeight;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uSkyBottom, uSkyTop, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

// Instance data takes locations 3 to 11: model columns at 3 to 6, normal columns at 7 to 9, colour
// at 10, emissive at 11. The last two are written as plain numbers in DrawBatches, so moving this
// start means changing them and the mesh shader inputs too.
constexpr GLuint kFirstInstanceLocation = 3;

}  // namespace

Renderer3D::~Renderer3D() {
    if (emptyVao_ != 0) glDeleteVertexArrays(1, &emptyVao_);
    if (instanceBuffer_ != 0) glDeleteBuffers(1, &instanceBuffer_);
}

// The chain stops at the first program that fails. Asking for the default key (lit, no lights, no
// fog) tests early whether a mesh shader builds at all; other variants wait for the first batch
// that needs them.
bool Renderer3D::Init() {
    ready_ = sky_.Build("sky", kSkyVertex, kSkyFragment) && billboards_.Init() &&
             shaders_.Get(MeshShaders::Key{}) != nullptr;
    if (!ready_) {
        Log::Warn("Renderer3D: shaders unavailable, the scene will not be drawn");
        return false;
    }
    uSkyTop_ = sky_.Uniform("uSkyTop");
    uSkyBottom_ = sky_.Uniform("uSkyBottom");
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    return LogGlErrors("Renderer3D::Init");
}

void Renderer3D::Render(const RenderFrame& frame, int viewportWidth, int viewportHeight,
                        std::span<const PixelRect> only, std::span<const PixelRect> itemBoxes) {
    // Cleared ahead of the early return, so a frame that cannot be drawn reports zeros. From here
    // the counts add up over passes: a batch drawn for two rectangles counts twice.
    stats_ = {};
    if (!ready_ || viewportWidth <= 0 || viewportHeight <= 0) return;
    glViewport(0, 0, viewportWidth, viewportHeight);

    const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    const Mat4 view = frame.camera.View();
    const Mat4 projection = frame.camera.Projection(aspect);

    // Boxes are matched to items by index, so a list of another length cannot be used; each pass
    // then draws the full list, and the scissor alone limits it.
    const bool perBox = !only.empty() && itemBoxes.size() == frame.items.size();
    // Without boxes one list serves whatever passes follow, so it is built and uploaded once,
    // outside the loop.
    if (!perBox) {
        drawList_.Build(frame.items, frame.camera.position);
        if (drawList_.Skipped() > 0) Log::WarnOnce("Renderer3D: draw items without a mesh skipped");
        if (!drawList_.Batches().empty()) UploadInstances();
    }
    PackLights(frame);
    if (only.empty()) {
        DrawPass(frame, view, projection);
    } else {
        // Each pass draws the scene; the scissor keeps every pixel outside its box as it was.
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : only) {
            if (perBox) {
                // Only what reaches into the box, in the same order, so the same fragments land
                // on each of its pixels as in a pass over everything.
                passItems_.clear();
                for (size_t i = 0; i < frame.items.size(); ++i) {
                    const PixelRect& b = itemBoxes[i];
                    // Right and top edges are exclusive, so boxes that merely touch do not
                    // overlap: an item spanning x 0 to 10 is left out of a rectangle starting at x
                    // = 10, since 10 < 10 fails.
                    if (b.x < r.Right() && r.x < b.Right() && b.y < r.Top() && r.y < b.Top())
                        passItems_.push_back(frame.items[i]);
                }
                drawList_.Build(passItems_, frame.camera.position);
                // Must come before DrawPass, as the new batches' firstInstance values index this
                // upload and not the one of the previous rectangle.
                if (!drawList_.Batches().empty()) UploadInstances();
            }
            // The scissor also limits glClear, so the depth clear in DrawPass stays inside the
            // rectangle. Where rectangles overlap, the later pass covers the pixels again with
            // opaque items or sky before it blends, so blended items are not applied twice.
            glScissor(r.x, r.y, r.width, r.height);
            DrawPass(frame, view, projection);
        }
        // Left on, the scissor would also clip later clears and the framebuffer blits in
        // SceneTarget::Resolve.
        glDisable(GL_SCISSOR_TEST);
    }
    LogGlErrors("Renderer3D::Render");
}

void Renderer3D::DrawPass(const RenderFrame& frame, const Mat4& view, const Mat4& projection) {
    // The depth mask applies to glClear as well; with writes off the clear would do nothing.
    glDepthMask(GL_TRUE);
    // Colour needs no clear, because the sky overwrites the pixels that opaque items leave.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Opaque items first, near to far, then the sky only where they left the depth clear, so
    // no pixel is shaded twice; blended items go over both.
    const auto& batches = drawList_.Batches();
    // Splitting at the first blended batch relies on the draw list placing opaque batches ahead of
    // blended ones.
    const auto firstBlended =
        std::find_if(batches.begin(), batches.end(), [](const auto& b) { return b.blended; });
    if (batches.begin() != firstBlended) DrawBatches(frame, projection * view, batches.begin(), firstBlended);
    DrawSky(frame.settings);
    if (firstBlended != batches.end()) DrawBatches(frame, projection * view, firstBlended, batches.end());

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: blending source alpha 0.5
    // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int billboardCalls = billboards_.Draw(frame.billboards, view, projection, frame.settings);
    stats_.drawCalls += billboardCalls;
    // A billboard counts as one instance of two triangles, and is counted just when Draw reports a
    // call.
    if (billboardCalls > 0) {
        stats_.instances += static_cast<int>(frame.billboards.size());
        stats_.triangles += 2 * static_cast<int>(frame.billboards.size());
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void Renderer3D::DrawSky(const RenderSettings& s) {
    // At the far plane: it passes the depth test only where nothing was drawn.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth of 1.0 equals the cleared value, so a strict less-than test would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    // This triangle turns counter-clockwise on screen, which DrawBatches' clockwise front-face
    // setting makes a back face; with culling on, the sky would vanish.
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

// Takes enabled lights in frame order up to the limit; disabled ones use no slot. Each kind's
// arrays have room for the full limit, since the lights may all be of one kind.
void Renderer3D::PackLights(const RenderFrame& frame) {
    lights_ = {};
    int count = 0;
    for (const Light& light : frame.lights) {
        if (!light.enabled) continue;
        if (count == RenderFrame::kMaxLights) {
            Log::WarnOnce("Renderer3D: more than ", RenderFrame::kMaxLights, " lights; extra ones dropped");
            break;
        }
        ++count;
        const Color c{light.color.r * light.intensity, light.color.g * light.intensity,
                      light.color.b * light.intensity, light.range};
        if (light.type == LightType::Directional) {
            // The shader wants the direction towards the light, so a light shining straight down,
            // (0, -1, 0), is stored as (0, 1, 0).
            const Vec3 towards = (-light.direction).Normalized();
            float* d = lights_.directionalDirection + lights_.directional * 3;
            float* k = lights_.directionalColor + lights_.directional * 3;
            d[0] = towards.x, d[1] = towards.y, d[2] = towards.z;
            k[0] = c.r, k[1] = c.g, k[2] = c.b;
            ++lights_.directional;
        } else {
            float* p = lights_.pointPosition + lights_.point * 3;
            float* k = lights_.pointColor + lights_.point * 4;
            p[0] = light.position.x, p[1] = light.position.y, p[2] = light.position.z;
            // The floor keeps the division finite: a range of 10 gives 0.01, and a range of 0
            // gives about 1e8 instead of infinity.
            const float range = std::max(light.range, 1e-4f);
            k[0] = c.r, k[1] = c.g, k[2] = c.b, k[3] = 1.0f / (range * range);
            ++lights_.point;
        }
    }
}

const MeshShaders::Variant* Renderer3D::UseShader(const RenderFrame& frame, const Mat4& viewProjection,
                                                  bool lit, bool flatFaces) {
    // Unlit items zero the light counts and the flat flag, so they share one variant per fog mode
    // however many lights the frame has.
    const MeshShaders::Key key{lit, lit ? lights_.directional : 0, lit ? lights_.point : 0,
                               frame.settings.fogMode, lit && flatFaces};
    const MeshShaders::Variant* v = shaders_.Get(key);
    if (v == nullptr) return nullptr;
    v->program.Use();
    const RenderSettings& s = frame.settings;
    // Uniforms belong to the program, so they are sent again whenever a variant is selected. GL
    // ignores a location of -1, which spares a test for uniforms a variant does not use.
    glUniformMatrix4fv(v->viewProjection, 1, GL_FALSE, viewProjection.Data());
    glUniform3f(v->cameraPosition, frame.camera.position.x, frame.camera.position.y, frame.camera.position.z);
    glUniform3f(v->ambient, s.ambientColor.r * s.ambientIntensity, s.ambientColor.g * s.ambientIntensity,
                s.ambientColor.b * s.ambientIntensity);
    glUniform3f(v->fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
    glUniform3f(v->fogParams, s.fogDensity, s.fogStart, s.fogEnd);
    if (key.directional > 0) {
        glUniform3fv(v->directionalDirection, key.directional, lights_.directionalDirection);
        glUniform3fv(v->directionalColor, key.directional, lights_.directionalColor);
    }
    if (key.point > 0) {
        glUniform3fv(v->pointPosition, key.point, lights_.pointPosition);
        glUniform4fv(v->pointColor, key.point, lights_.pointColor);
    }
    return v;
}

void Renderer3D::UploadInstances() {
    const auto& instances = drawList_.Instances();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replacing the whole store, instead of writing into it, lets draws already issued for an
    // earlier rectangle keep their data without the driver having to wait for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawList::Instance)),
                 instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer3D::DrawBatches(const RenderFrame& frame, const Mat4& viewProjection, BatchIterator begin,
                             BatchIterator end) {
    // glVertexAttribPointer records the buffer bound at the time of the call, so this binding must
    // hold through the loop. Binding a vertex array does not disturb it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes are wound counter-clockwise seen from outside; the view mirrors z, so on screen a
    // front face turns clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // -1 equals no real combination (0 unlit, 1 lit, 3 lit with flat faces), so the first drawable
    // batch selects a shader. A null result is kept too, and later batches of the same shading are
    // skipped without asking again.
    int shading = -1;  // lit, then flat faces, as bits
    const MeshShaders::Variant* shader = nullptr;
    for (auto it = begin; it != end; ++it) {
        const DrawList::Batch& batch = *it;
        if (batch.mesh->Empty()) continue;  // a mesh whose upload failed (already logged)
        const bool flatFaces = batch.lit && batch.mesh->FlatFaces();
        if (shading != (static_cast<int>(batch.lit) | static_cast<int>(flatFaces) << 1)) {
            shading = static_cast<int>(batch.lit) | static_cast<int>(flatFaces) << 1;
            shader = UseShader(frame, viewProjection, batch.lit, flatFaces);
        }
        if (shader == nullptr) continue;  // its variant does not build (already logged)
        if (batch.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (batch.blended) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces are still tested against opaque depth, but leave none of their own
            // that could hide a blended surface drawn later.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // The attribute setup below is stored in the mesh's own vertex array, so a mesh used by
        // several batches has to be pointed at the new slice each time.
        glBindVertexArray(batch.mesh->VertexArray());
        // ES 3.0 has no base instance, so each batch points the instance attributes at its slice.
        const size_t base = static_cast<size_t>(batch.firstInstance) * sizeof(DrawList::Instance);
        const GLsizei stride = sizeof(DrawList::Instance);
        // A 4x4 matrix input fills four consecutive locations, one per column of 16 bytes; column
        // 2 starts 32 bytes into the model matrix.
        for (GLuint col = 0; col < 4; ++col) {
            const GLuint loc = kFirstInstanceLocation + col;
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(DrawList::Instance, model) +
                                                                col * 4 * sizeof(float)));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
        }
        // The normal matrix is packed as nine floats without padding, so its columns lie 12 bytes
        // apart, unlike the model's 16.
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
        // For example, 36 indices drawn for 5 instances count as 12 * 5 = 60 triangles.
        stats_.triangles += batch.mesh->IndexCount() / 3 * batch.instanceCount;
    }
    // Unbound so that later buffer bindings cannot alter the last mesh's vertex array.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace ss
