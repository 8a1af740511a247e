#pragma once
// The windowed loop's clock: real frame time from the platform's high-resolution counter, and
// a sleep that holds the loop to a target frame rate when vsync does not (or runs faster than
// the target). Main thread only.

namespace ss {

class FramePacer {
 public:
    // Seconds on the high-resolution clock; only differences mean anything.
    static double Now();

    // Marks the start of a frame; returns the real seconds since the previous mark (0 the first
    // time).
    double BeginFrame();
    // Sleeps out what is left of this frame's share of a second at `targetFps`; a rate of 0 or
    // less leaves the pace to vsync.
    void WaitForNextFrame(int targetFps) const;

 private:
    double frameStart_ = -1.0;
};

}  // namespace ss
