#pragma once
// Turns the running scene into a RenderFrame: the first live CameraComponent (or a default
// camera at the origin), the current render settings, every light on an active object (a
// switched-off light rides along disabled), a draw item per live MeshRenderer whose bounds the
// camera can see, a grid per trampoline net and a billboard per living particle. Poses are
// interpolated between the last two physics steps (see InterpolatedPoses).
//
// Needs the GL context current: primitive meshes are made on first use and the nets' vertices
// are uploaded here. The nets' meshes are owned here and follow their components' lifetimes.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/core/weak_ref.h"
#include "platform/render/gl/gpu_mesh.h"
#include "platform/render/render_frame.h"
#include "platform/render/scene/interpolated_poses.h"

namespace ss {

class MeshLibrary;
class Object;
class TrampolineNet;
class World;

class SceneFrameBuilder {
 public:
    struct Counts {
        int objects = 0;  // active objects walked
        int meshes = 0;   // live mesh renderers
        int culled = 0;   // of those, outside the camera's view
    };

    // Clears and fills `frame`. viewportAspect is width / height of what the frame is drawn into.
    void Build(const World& world, float alpha, float viewportAspect, MeshLibrary& meshes,
               RenderFrame& frame);
    const Counts& LastCounts() const { return counts_; }
    // Drops every net mesh (the scene is going away, or the GL context is).
    void ReleaseMeshes() { nets_.clear(); }

 private:
    struct Bounds {
        Vec3 centre;
        float radius;
    };
    struct NetMesh {
        WeakRef<TrampolineNet> net;
        std::vector<Object*> source;  // the net's point list the refs below were made from
        std::vector<WeakRef<Object>> points;
        int columns = 0, rows = 0;
        std::unique_ptr<GpuMesh> mesh;
        std::vector<Vec3> positions;
    };

    void Walk(const Object& object, const InterpolatedPoses::Pose& pose, MeshLibrary& meshes,
              RenderFrame& frame);
    void AddNet(const TrampolineNet& net);
    NetMesh& NetFor(const TrampolineNet& net);

    InterpolatedPoses poses_;
    std::vector<Bounds> bounds_;    // one per mesh-renderer item, in frame.items order
    std::vector<DrawItem> always_;  // items never culled (nets)
    std::vector<std::unique_ptr<NetMesh>> nets_;
    bool haveCamera_ = false;
    Counts counts_;
};

}  // namespace ss
