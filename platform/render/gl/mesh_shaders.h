#pragma once
// The mesh shader in the variants a frame needs, built on first use and kept. A variant is fixed
// at compile time by what differs between frames but not within one: lit or flat, how many
// directional and point lights, and the fog mode. Its loops then have constant bounds and no
// branches on uniforms, which matters on software renderers, where every branch of a shader is
// run for every pixel. Lighting is per pixel (ambient plus Lambert diffuse), except ambient and
// directional light on meshes with flat faces, which is the same for every pixel of a face and
// so is taken once per face.
//
// Lifetime: use and destroy with the GL context current. Main thread only.
#include <map>
#include <memory>

#include "platform/render/gl/shader_program.h"
#include "platform/render/scene/render_settings.h"

namespace ss {

class MeshShaders {
 public:
    static constexpr int kMaxLights = 8;

    struct Key {
        bool lit = true;
        int directional = 0;  // 0..kMaxLights, directional + point at most kMaxLights
        int point = 0;
        FogMode fog = FogMode::Off;
        bool flatFaces = false;  // lit: every triangle has one normal (GpuMesh::FlatFaces)
        auto operator<=>(const Key&) const = default;
    };
    struct Variant {
        ShaderProgram program;
        int viewProjection = -1, cameraPosition = -1, ambient = -1;
        int directionalDirection = -1, directionalColor = -1;  // towards the light; rgb * intensity
        int pointPosition = -1, pointColor = -1;               // world; rgb * intensity, 1 / range^2 in a
        int fogColor = -1, fogParams = -1;
    };

    // The variant for `key`, built now if it is new; null (logged by the build) if it does not
    // build, and then not tried again.
    const Variant* Get(const Key& key);

 private:
    std::map<Key, std::unique_ptr<Variant>> variants_;
};

}  // namespace ss
