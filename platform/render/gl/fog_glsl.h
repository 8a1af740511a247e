#pragma once
// The fog function shared by every shader that draws into the 3D scene, so meshes and
// billboards fade alike. Uniforms: uFogMode (0 off, 1 linear, 2 exponential), uFogColor,
// uFogParams = (density, start, end). Distance is from the camera, in scene units.

namespace ss {

inline constexpr const char* kFogGlsl = R"(
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;

vec3 ApplyFog(vec3 color, float distance) {
    float keep = 1.0;
    if (uFogMode == 1) {
        float span = max(uFogParams.z - uFogParams.y, 1e-4);
        keep = clamp((uFogParams.z - distance) / span, 0.0, 1.0);
    } else if (uFogMode == 2) {
        keep = exp(-uFogParams.x * distance);
    }
    return mix(uFogColor, color, keep);
}
)";

}  // namespace ss
