#pragma once
// The fog function shared by every shader that draws into the 3D scene, so meshes and
// billboards fade alike. Uniforms: uFogColor, uFogParams = (density, start, end), and uFogMode
// (0 off, 1 linear, 2 exponential) unless the shader defines FOG_MODE to fix the mode at compile
// time. Distance is from the camera, in scene units.

namespace ss {

inline constexpr const char* kFogGlsl = R"(
uniform vec3 uFogColor;
uniform vec3 uFogParams;
#ifndef FOG_MODE
uniform int uFogMode;
#endif

float FogKeepLinear(float distance) {
    float span = max(uFogParams.z - uFogParams.y, 1e-4);
    return clamp((uFogParams.z - distance) / span, 0.0, 1.0);
}

vec3 ApplyFog(vec3 color, float distance) {
#if defined(FOG_MODE) && FOG_MODE == 0
    return color;
#elif defined(FOG_MODE) && FOG_MODE == 1
    return mix(uFogColor, color, FogKeepLinear(distance));
#elif defined(FOG_MODE) && FOG_MODE == 2
    return mix(uFogColor, color, exp(-uFogParams.x * distance));
#else
    float keep = 1.0;
    if (uFogMode == 1) {
        keep = FogKeepLinear(distance);
    } else if (uFogMode == 2) {
        keep = exp(-uFogParams.x * distance);
    }
    return mix(uFogColor, color, keep);
#endif
}
)";

}  // namespace ss
