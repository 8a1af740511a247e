#pragma once
// The developer's frame-time readout (F3): frame milliseconds averaged over the last second or
// so, the slowest frame among them, the physics steps of the last frame and the draw calls of
// the last frame drawn. Shown in the canvas's top-left corner over everything. Main thread only.
#include <array>
#include <string>

namespace ss {

class UiPainter;

class FrameOverlay {
 public:
    static constexpr int kWindow = 60;  // frames averaged

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void Toggle() { visible_ = !visible_; }

    // One frame's figures; frame time in real seconds.
    void Record(double frameSeconds, int physicsSteps, int drawCalls);
    double AverageMilliseconds() const;
    double WorstMilliseconds() const;
    // The lines shown, e.g. "16.7 ms (max 18.0)\nphysics steps 1\ndraw calls 4".
    std::string Text() const;
    // Records the panel onto a painter between its Begin and End, when visible.
    void Paint(UiPainter& painter) const;

 private:
    bool visible_ = false;
    std::array<double, kWindow> frames_{};
    int count_ = 0, next_ = 0;
    int physicsSteps_ = 0, drawCalls_ = 0;
};

}  // namespace ss
