/*
 * Compiles the mesh shader on demand, one program per requested combination of lighting, flat
 * faces, light counts and fog mode. On a miss, Get puts the #defines in front of the shared GLSL
 * text, builds the program, looks up its uniforms and stores the outcome, failures included. The
 * vertex stage places each instance and, for flat lit faces, also sums ambient and directional
 * light. The fragment stage does the remaining lighting, then adds emissive and fog.
 */
#include "platform/render/gl/mesh_shaders.h"

#include <string>

#include "platform/render/gl/fog_glsl.h"

namespace ss {

namespace {

// Both stages are preceded by the variant's #defines (LIT, FLAT_FACES, DIRECTIONAL_LIGHTS,
// POINT_LIGHTS, FOG_MODE); the fragment stage also by the fog function. The light uniforms
// come first, shared by both stages: flat faces take ambient and directional light once per
// face in the vertex stage, for both sides, and the fragment stage picks the side it sees.
constexpr const char* kLightUniforms = R"(
uniform vec3 uAmbient;
#if DIRECTIONAL_LIGHTS > 0
uniform vec3 uDirectionalDirection[DIRECTIONAL_LIGHTS];
uniform vec3 uDirectionalColor[DIRECTIONAL_LIGHTS];
#endif
#if POINT_LIGHTS > 0
uniform vec3 uPointPosition[POINT_LIGHTS];
uniform vec4 uPointColor[POINT_LIGHTS];  // rgb * intensity, 1 / range^2 in a
#endif
#if LIT && FLAT_FACES
#define FACE flat
#else
#define FACE
#endif
)";

constexpr const char* kVertexMain = R"(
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
FACE out vec3 vNormal;
// Per item, so not interpolated: a software renderer would interpolate them for every pixel.
flat out vec4 vColor;
flat out vec3 vEmissive;
#if LIT && FLAT_FACES
flat out vec3 vLightFront;
flat out vec3 vLightBack;
#endif
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vColor = aColor;
    vEmissive = aEmissive;
#if LIT && FLAT_FACES
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vec3 front = uAmbient, back = uAmbient;
#if DIRECTIONAL_LIGHTS > 0
    for (int i = 0; i < DIRECTIONAL_LIGHTS; ++i) {
        float facing = dot(n, uDirectionalDirection[i]);
        front += uDirectionalColor[i] * max(facing, 0.0);
        back += uDirectionalColor[i] * max(-facing, 0.0);
    }
#endif
    vNormal = n;
    vLightFront = front;
    vLightBack = back;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Point lights stay per pixel even on flat faces, since distance varies across a face. The dot
// product with the unnormalised toLight, times the inverse square root, gives the cosine. Falloff
// is (1 - d2 / range^2) squared: with range 4, a is 0.0625, so at distance 2 k is 0.75 and a
// surface facing the light gets 0.5625 of its colour; from the range outwards it gets none. The
// 1e-8 floor avoids an inverse square root of zero. Emissive is added before fog, so glowing items
// fade too, while alpha is left alone.
constexpr const char* kFragmentMain = R"(
uniform vec3 uCameraPosition;
in vec3 vWorld;
FACE in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmissive;
#if LIT && FLAT_FACES
flat in vec3 vLightFront;
flat in vec3 vLightBack;
#endif
out vec4 fragColor;
void main() {
    vec3 color = vColor.rgb;
#if LIT
    // Double-sided items are lit from the side the camera sees.
#if FLAT_FACES
    vec3 n = gl_FrontFacing ? vNormal : -vNormal;
    vec3 light = gl_FrontFacing ? vLightFront : vLightBack;
#else
    vec3 n = normalize(vNormal) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 light = uAmbient;
#if DIRECTIONAL_LIGHTS > 0
    for (int i = 0; i < DIRECTIONAL_LIGHTS; ++i)
        light += uDirectionalColor[i] * max(dot(n, uDirectionalDirection[i]), 0.0);
#endif
#endif
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        // Squared distances, so one inverse square root stands for a length and two divisions.
        vec3 toLight = uPointPosition[i] - vWorld;
        float d2 = max(dot(toLight, toLight), 1e-8);
        float k = 1.0 - min(d2 * uPointColor[i].a, 1.0);
        light += uPointColor[i].rgb * (max(dot(n, toLight), 0.0) * inversesqrt(d2) * k * k);
    }
#endif
    color *= light;
#endif
    color += vEmissive;
    fragColor = vec4(ApplyFog(color, distance(vWorld, uCameraPosition)), vColor.a);
}
)";

}  // namespace

// Returns null when the variant failed to build, so callers must check the result.
const MeshShaders::Variant* MeshShaders::Get(const Key& key) {
    auto found = variants_.find(key);
    if (found != variants_.end()) return found->second.get();
    auto variant = std::make_unique<Variant>();
    // Unlit shading reads neither lights nor face normals, so those settings are cleared from the
    // source. The result is still stored under the caller's own key, which is what the lookup
    // above searches for.
    const Key k = key.lit ? key : Key{false, 0, 0, key.fog, false};
    // GLSL ES requires #version on the very first line, and the #defines must come before
    // kLightUniforms, whose #if lines test them.
    const std::string defines =
        "#version 300 es\nprecision highp float;\n#define LIT " + std::to_string(k.lit ? 1 : 0) +
        "\n#define FLAT_FACES " + std::to_string(k.flatFaces ? 1 : 0) + "\n#define DIRECTIONAL_LIGHTS " +
        std::to_string(k.directional) + "\n#define POINT_LIGHTS " + std::to_string(k.point) +
        "\n#define FOG_MODE " + std::to_string(static_cast<int>(k.fog)) + "\n" + kLightUniforms;
    const std::string vertex = defines + kVertexMain;
    // The fog text goes before the main code because ApplyFog must be declared before it is
    // called.
    const std::string fragment = defines + kFogGlsl + kFragmentMain;
    if (!variant->program.Build("mesh", vertex.c_str(), fragment.c_str())) {
        // Remembering the failure as null stops later requests from compiling the same broken
        // variant again.
        variants_[key] = nullptr;
        return nullptr;
    }
    // Which uniforms exist depends on the variant: with no point lights, for example,
    // uPointPosition is not even declared.
    Variant& v = *variant;
    v.viewProjection = v.program.Uniform("uViewProjection");
    v.cameraPosition = v.program.Uniform("uCameraPosition");
    v.ambient = v.program.Uniform("uAmbient");
    v.directionalDirection = v.program.Uniform("uDirectionalDirection");
    v.directionalColor = v.program.Uniform("uDirectionalColor");
    v.pointPosition = v.program.Uniform("uPointPosition");
    v.pointColor = v.program.Uniform("uPointColor");
    v.fogColor = v.program.Uniform("uFogColor");
    v.fogParams = v.program.Uniform("uFogParams");
    return (variants_[key] = std::move(variant)).get();
}

}  // namespace ss
