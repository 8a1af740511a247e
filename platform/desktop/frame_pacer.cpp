#include "platform/desktop/frame_pacer.h"

#include <SDL.h>

namespace ss {

double FramePacer::Now() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

double FramePacer::BeginFrame() {
    const double now = Now();
    const double elapsed = frameStart_ < 0.0 ? 0.0 : now - frameStart_;
    frameStart_ = now;
    return elapsed;
}

void FramePacer::WaitForNextFrame(int targetFps) const {
    if (targetFps <= 0 || frameStart_ < 0.0) return;
    const double due = frameStart_ + 1.0 / targetFps;
    // The OS sleeps in whole milliseconds and may oversleep; the last one is spun out.
    for (double left = due - Now(); left > 0.0; left = due - Now()) {
        if (left > 0.002)
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        else
            SDL_Delay(0);
    }
}

}  // namespace ss
