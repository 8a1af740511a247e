/*
 * Walks the active object tree depth first and gathers what each component contributes to the
 * frame: lights, mesh items, the camera, billboards and net grids. A parent's pose is handed down
 * to its children. Culling has to wait until the walk is over, since the camera may be found last;
 * until then bounds_ runs parallel to frame.items, and the nets wait in always_ so that the two
 * stay in step. Net meshes are kept from build to build.
 */
#include "platform/render/scene/scene_frame_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/gl/frustum.h"
#include "platform/render/gl/mesh_builder.h"
#include "platform/render/gl/mesh_library.h"
#include "platform/render/scene/camera_component.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/particle_emitter.h"
#include "platform/render/scene/render_settings_component.h"
#include "platform/render/scene/trampoline_net.h"

namespace ss {

namespace {

// Turns the primitives' own y axis onto the axis a capsule or cylinder runs along.
Quat AxisRotation(MeshRenderer::Axis axis) {
    switch (axis) {
        case MeshRenderer::Axis::X:
            return Quat::FromToRotation(Vec3::Up(), Vec3::Right());
        case MeshRenderer::Axis::Z:
            return Quat::FromToRotation(Vec3::Up(), Vec3::Forward());
        case MeshRenderer::Axis::Y:
            break;
    }
    return Quat::Identity();
}

// The absolute value lets a mirrored object, with a negative scale, keep a positive bound.
float LargestScale(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

}  // namespace

void SceneFrameBuilder::Build(const World& world, float alpha, float viewportAspect, MeshLibrary& meshes,
                              RenderFrame& frame) {
    frame.Clear();
    frame.camera = Camera{};
    frame.settings = RenderSettingsComponent::CurrentSettings();
    counts_ = {};
    bounds_.clear();
    always_.clear();
    haveCamera_ = false;
    poses_.Begin(alpha);
    std::erase_if(nets_, [](const std::unique_ptr<NetMesh>& n) { return n->net.Get() == nullptr; });

    for (const Object* root : world.Roots())
        if (root->ActiveInHierarchy()) Walk(*root, poses_.Of(*root), meshes, frame);

    // Whatever lies wholly outside the view costs the GPU for nothing.
    const Mat4 viewProjection = frame.camera.Projection(viewportAspect) * frame.camera.View();
    const Frustum frustum = Frustum::FromViewProjection(viewProjection);
    size_t kept = 0;
    for (size_t i = 0; i < frame.items.size(); ++i) {
        if (!frustum.IntersectsSphere(bounds_[i].centre, bounds_[i].radius)) continue;
        // Packs the visible items towards the front in their order; kept never passes i, so no
        // unread item is overwritten. Of 5 items with 2 outside, kept ends at 3 and culled at 2.
        frame.items[kept++] = frame.items[i];
    }
    counts_.culled = static_cast<int>(frame.items.size() - kept);
    frame.items.resize(kept);
    frame.items.insert(frame.items.end(), always_.begin(), always_.end());
}

void SceneFrameBuilder::Walk(const Object& object, const InterpolatedPoses::Pose& pose, MeshLibrary& meshes,
                             RenderFrame& frame) {
    ++counts_.objects;
    for (const auto& owned : object.Components()) {
        const Component* c = owned.get();
        // Lights are handled ahead of the enabled test, so a switched-off one still keeps its slot
        // in the list.
        if (const auto* light = dynamic_cast<const LightComponent*>(c)) {
            if (!c->IsDestroyed()) frame.lights.push_back(light->ToLight(pose.position, pose.rotation));
            continue;
        }
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
            ++counts_.meshes;
            const GpuMesh* mesh = nullptr;
            Mat4 local;
            switch (mr->mesh) {
                case MeshRenderer::Shape::Box:
                    mesh = &meshes.Box();
                    local = Mat4::TRS(mr->center, Quat::Identity(), mr->size);
                    break;
                case MeshRenderer::Shape::Sphere:
                    mesh = &meshes.Sphere();
                    // The shared sphere is 1 across: radius 0.5 leaves it unscaled, radius 2 makes
                    // it 4 across.
                    local = Mat4::TRS(mr->center, Quat::Identity(), Vec3::One() * (2.0f * mr->radius));
                    break;
                case MeshRenderer::Shape::Capsule:
                    // Made for this radius and height, and so not scaled: stretching a shared
                    // capsule would flatten or lengthen its round caps.
                    mesh = &meshes.Capsule(mr->radius, mr->height);
                    local = Mat4::TRS(mr->center, AxisRotation(mr->direction), Vec3::One());
                    break;
                case MeshRenderer::Shape::Cylinder:
                    mesh = &meshes.Cylinder();
                    local = Mat4::TRS(mr->center, AxisRotation(mr->direction),
                                      {2.0f * mr->radius, mr->height, 2.0f * mr->radius});
                    break;
                case MeshRenderer::Shape::Plane:
                    mesh = &meshes.Plane();
                    local = Mat4::TRS(mr->center, Quat::Identity(), {mr->size.x, 1.0f, mr->size.z});
                    break;
            }
            frame.items.push_back({mesh, pose.matrix * local, mr->GetMaterial()});
            // Takes the largest axis scale so the sphere holds the mesh under uneven scaling:
            // radius 0.5 at scale (1, 3, 2) becomes 1.5. Every item pushed needs its bound here,
            // as culling pairs them by index.
            bounds_.push_back({pose.matrix.TransformPoint(mr->center),
                               mr->LocalBoundingRadius() * LargestScale(pose.scale)});
        } else if (const auto* cam = dynamic_cast<const CameraComponent*>(c)) {
            if (!haveCamera_) {
                frame.camera = cam->ToRenderCamera();
                frame.camera.position = pose.position;
                frame.camera.rotation = pose.rotation;
                haveCamera_ = true;
            }
        } else if (const auto* emitter = dynamic_cast<const ParticleEmitter*>(c)) {
            // Positions are already in world space, so the pose is not applied; size comes from
            // the emitter, so changing it resizes living particles too.
            for (const ParticleEmitter::Particle& p : emitter->Particles())
                frame.billboards.push_back({p.position, emitter->size, emitter->ColorOf(p), emitter->round});
        } else if (const auto* net = dynamic_cast<const TrampolineNet*>(c)) {
            AddNet(*net);
        }
    }
    for (const Object* child : object.Children())
        if (child->ActiveInHierarchy()) Walk(*child, poses_.OfChild(*child, pose), meshes, frame);
}

SceneFrameBuilder::NetMesh& SceneFrameBuilder::NetFor(const TrampolineNet& net) {
    for (auto& n : nets_)
        if (n->net.Get() == &net) return *n;
    nets_.push_back(std::make_unique<NetMesh>());
    nets_.back()->net = const_cast<TrampolineNet*>(&net);
    return *nets_.back();
}

void SceneFrameBuilder::AddNet(const TrampolineNet& net) {
    if (!net.HasGrid()) return;  // scene data was checked; a grid changed at runtime waits until it fits
    NetMesh& n = NetFor(net);
    if (!n.mesh || n.columns != net.columns || n.rows != net.rows) {
        n.columns = net.columns;
        n.rows = net.rows;
        n.mesh = std::make_unique<GpuMesh>();
        // Grid counts cells, one fewer than points each way: 5 x 4 points make 4 x 3 cells and 20
        // vertices.
        n.mesh->Upload(MeshBuilder::Grid(n.columns - 1, n.rows - 1, {1.0f, 1.0f}), GpuMesh::Usage::Dynamic);
        n.positions.assign(net.points.size(), Vec3{});
        // Forces the references below to be made again: HasGrid asks for at least 4 points, so an
        // empty source never equals the list.
        n.source.clear();
    }
    // References are remade only when the list changes. The comparison reads pointer values alone,
    // so an object destroyed since is not touched by it.
    if (n.source != net.points) {
        n.source = net.points;
        n.points.assign(net.points.begin(), net.points.end());
    }
    for (size_t i = 0; i < n.points.size(); ++i)
        if (const Object* p = n.points[i].Get()) n.positions[i] = poses_.Of(*p).position;
    n.mesh->SetPositions(n.positions);
    // The vertices are in world space already, hence the identity.
    always_.push_back({n.mesh.get(), Mat4::Identity(), net.GetMaterial()});
}

}  // namespace ss
