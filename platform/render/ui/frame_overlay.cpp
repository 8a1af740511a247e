/*
 * Keeps recent frame times in a ring buffer and turns them, with the latest step and draw-call
 * counts, into a small text panel.
 */
#include "platform/render/ui/frame_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/render/ui/ui_painter.h"

namespace ss {

void FrameOverlay::Record(double frameSeconds, int physicsSteps, int drawCalls) {
    frames_[static_cast<size_t>(next_)] = frameSeconds * 1000.0;
    // Once the ring is full, next_ is the oldest slot: the 61st frame replaces the first.
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    physicsSteps_ = physicsSteps;
    drawCalls_ = drawCalls;
}

double FrameOverlay::AverageMilliseconds() const {
    if (count_ == 0) return 0.0;
    double sum = 0.0;
    // Before the ring is full the used slots are 0 to count_ - 1, afterwards all of them; their
    // order does not matter to a sum or a maximum.
    for (int i = 0; i < count_; ++i) sum += frames_[static_cast<size_t>(i)];
    return sum / count_;
}

double FrameOverlay::WorstMilliseconds() const {
    double worst = 0.0;
    for (int i = 0; i < count_; ++i) worst = std::max(worst, frames_[static_cast<size_t>(i)]);
    return worst;
}

std::string FrameOverlay::Text() const {
    char line[128];
    // snprintf cuts anything beyond 127 characters and still terminates the string.
    std::snprintf(line, sizeof line, "%.1f ms (max %.1f)\nphysics steps %d\ndraw calls %d",
                  AverageMilliseconds(), WorstMilliseconds(), physicsSteps_, drawCalls_);
    return line;
}

void FrameOverlay::Paint(UiPainter& painter) const {
    if (!visible_) return;
    // Sized for a phone held at arm's length: readable, yet it covers little of the play.
    const UiRect panel{16, 16, 470, 170};
    painter.SetTransform(Affine2::Identity());
    painter.DrawRect(panel, Color{0, 0, 0, 0.65f}, {12});
    TextStyle style;
    style.size = 40;
    style.color = Color{0.6f, 1.0f, 0.6f};
    style.wrap = false;
    painter.DrawText(Text(), {panel.x + 18, panel.y + 14, panel.width - 36, panel.height - 28}, style);
}

}  // namespace ss
