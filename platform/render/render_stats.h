#pragma once
// What the last frame cost the GPU front end, for the developer overlay and benchmarks.

namespace ss {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;  // instanced triangles included
    int batches = 0;    // mesh batches (opaque and blended)
    int instances = 0;  // draw items and billboards drawn
};

}  // namespace ss
