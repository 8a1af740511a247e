#pragma once
// Draws a primitive mesh at its object's pose: a box, sphere, capsule, cylinder or plane, sized in
// metres about `center` (local to the object, scaled with it), in a flat material. Only drawn
// while enabled on an active object. Pure scene data: the RenderSystem reads it every frame, so
// fields may change at any time. Main thread only.
#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/vec3.h"
#include "platform/render/gl/material.h"

namespace ss {

class MeshRenderer : public Component {
 public:
    enum class Shape { Box, Sphere, Capsule, Cylinder, Plane };
    enum class Axis { X, Y, Z };

    Shape mesh = Shape::Box;
    Vec3 center;
    Vec3 size = Vec3::One();  // box edges; a plane uses x and z (it faces local +y)
    float radius = 0.5f;      // sphere, capsule, cylinder
    float height = 2.0f;      // capsule (caps included) and cylinder, along `direction`
    Axis direction = Axis::Y;

    Color color = Color::White();     // alpha below 1 draws it blended
    bool lit = true;                  // false: flat colour, no lights or ambient
    Color emissive = Color::Black();  // added after lighting
    bool doubleSided = false;

    Material GetMaterial() const { return {color, emissive, lit, doubleSided}; }
    // Radius of a sphere about `center` that holds the whole mesh, in the object's local units.
    float LocalBoundingRadius() const;

    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
