/*
 * Turns a collider's geometry and its object's scale into a Bullet shape, and into the volume that
 * goes with it. Nothing is stored between calls, and the caller owns the returned shape. Make and
 * Volume both take the absolute scale and send capsules through ScaledCapsule, so a capsule is
 * weighed by the same radius and straight length it collides with.
 */
#include "platform/physics/bullet/shape_factory.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet/convert.h"

namespace ss::bullet {
namespace {

constexpr float kDefaultMargin = 0.04f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

struct CapsuleSize {
    float radius;
    float cylinder;  // length of the straight part
};

CapsuleSize ScaledCapsule(const ColliderShape& s, Vec3 scale) {
    const int a = std::clamp(s.axis, 0, 2);
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != a) across = std::max(across, scale[i]);
    const float r = std::max(0.0f, s.radius * across);
    const float h = std::max(0.0f, s.height * scale[a]);
    // Height includes both round ends; one shorter than two radii leaves a sphere.
    return {r, std::max(0.0f, h - 2 * r)};
}

}  // namespace

std::unique_ptr<btCollisionShape> ShapeFactory::Make(const ColliderShape& s, Vec3 scale) {
    scale = Abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = Scale(Abs(s.size), scale) * 0.5f;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps the margin inside the box, so a thin ground needs a thinner one.
            const float thinnest = std::min({half.x, half.y, half.z});
            // A half extent of 0.01 gives a margin of 0.005; from 0.08 up the default holds.
            box->setMargin(std::min(kDefaultMargin, thinnest * 0.5f));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            // A Bullet sphere has a single radius, so the largest scale wins.
            return std::make_unique<btSphereShape>(
                std::max(0.0f, s.radius * std::max({scale.x, scale.y, scale.z})));
        case ColliderShape::Kind::Capsule: {
            const CapsuleSize c = ScaledCapsule(s, scale);
            switch (std::clamp(s.axis, 0, 2)) {
                case 0:
                    return std::make_unique<btCapsuleShapeX>(c.radius, c.cylinder);
                case 2:
                    return std::make_unique<btCapsuleShapeZ>(c.radius, c.cylinder);
                default:
                    return std::make_unique<btCapsuleShape>(c.radius, c.cylinder);
            }
        }
        case ColliderShape::Kind::Plane:
            return nullptr;
    }
    return nullptr;
}

std::unique_ptr<btCollisionShape> ShapeFactory::MakePlane() {
    return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

float ShapeFactory::Volume(const ColliderShape& s, Vec3 scale) {
    scale = Abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 d = Scale(Abs(s.size), scale);
            return d.x * d.y * d.z;
        }
        case ColliderShape::Kind::Sphere: {
            const float r = s.radius * std::max({scale.x, scale.y, scale.z});
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Kind::Capsule: {
            const CapsuleSize c = ScaledCapsule(s, scale);
            // Cylinder plus both ends as one sphere, with πr² taken out: radius 1 and straight
            // part 4 give about 16.8.
            return kPi * c.radius * c.radius * (c.cylinder + 4.0f / 3.0f * c.radius);
        }
        case ColliderShape::Kind::Plane:
            return 0;
    }
    return 0;
}

}  // namespace ss::bullet
