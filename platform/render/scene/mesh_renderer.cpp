/*
 * Registers the fields that describe a primitive shape, checks them, and derives a bounding radius
 * from the ones its shape uses.
 */
#include "platform/render/scene/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(MeshRenderer, Component) {
    Registry::AddEnumNames(typeid(MeshRenderer::Shape),
                           {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}});
    Registry::AddEnumNames(typeid(MeshRenderer::Axis), {{"X", 0}, {"Y", 1}, {"Z", 2}});
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("center", &MeshRenderer::center);
    c.Field("size", &MeshRenderer::size);
    c.Field("radius", &MeshRenderer::radius);
    c.Field("height", &MeshRenderer::height);
    c.Field("direction", &MeshRenderer::direction);
    c.Field("color", &MeshRenderer::color);
    c.Field("lit", &MeshRenderer::lit);
    c.Field("emissive", &MeshRenderer::emissive);
    c.Field("doubleSided", &MeshRenderer::doubleSided);
}

// Measured from the shape's own middle in local units: neither center nor the object's scale is
// included, so a caller must account for both.
float MeshRenderer::LocalBoundingRadius() const {
    switch (mesh) {
        case Shape::Box:
            // Half the diagonal: size (1, 2, 2) has length 3 and gives 1.5.
            return size.Length() * 0.5f;
        case Shape::Plane:
            return std::sqrt(size.x * size.x + size.z * size.z) * 0.5f;
        case Shape::Sphere:
            return radius;
        case Shape::Capsule:
            // height counts the full length, caps included: height 2 with radius 0.5 gives 1,
            // while height 0.5 falls back to the radius.
            return std::max(radius, height * 0.5f);
        case Shape::Cylinder:
            // Distance from the middle to the rim: radius 3 and height 8 give sqrt(9 + 16) = 5.
            return std::sqrt(radius * radius + height * height * 0.25f);
    }
    return 0.0f;
}

void MeshRenderer::CheckData(DataCheck& check) const {
    // These checks ignore the chosen mesh, so a Box with radius 0 fails too.
    if (!(size.x >= 0 && size.y >= 0 && size.z >= 0)) check.Fail("size", "must not be negative");
    if (!(radius > 0)) check.Fail("radius", "must be greater than 0");
    if (!(height > 0)) check.Fail("height", "must be greater than 0");
}

}  // namespace ss
