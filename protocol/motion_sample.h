#pragma once
// One sample of a recorded figure's motion: where its hips were, how they were turned, and the
// figure's status code (0 to 11), taken ten times a second.

namespace ss::protocol {

struct MotionSample {
    float px = 0, py = 0, pz = 0;          // hips world position
    float qx = 0, qy = 0, qz = 0, qw = 1;  // hips world rotation, a quaternion
    int status = 0;
};

}  // namespace ss::protocol
