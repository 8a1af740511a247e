#include "app/windowed_runner.h"

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/window.h"
#include "platform/desktop/window_input.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"

namespace ss {

namespace {
// Until the game asks for a rate, a phone's: vsync may be off or missing (Xvfb has none), and an
// unpaced loop would only burn the battery.
constexpr int kDefaultFrameRate = 60;
}  // namespace

uint64_t WindowedRunner::Run() {
    RenderSystem& render = world_.GetSystem<RenderSystem>();
    WindowInput input(window_);
    FramePacer pacer;
    const bool screenshot = !options_.screenshotFile.empty();
    uint64_t frames = 0;
    for (;;) {
        const double dt = pacer.BeginFrame();
        if (!window_.PollEvents([&](const SDL_Event& e) { input.Handle(e); })) break;
        if (window_.Resized()) {
            Screen::SetSize(window_.Width(), window_.Height());
            render.SetViewport(window_.Width(), window_.Height());
        }
        // Events due by the end of this frame arrive in it.
        script_.DeliverDue(Time::RealTime() + dt);
        world_.Frame(dt);
        ++frames;
        input.FollowFocus();

        // The frame just drawn is still in the back buffer: read it before it is shown.
        if (screenshot && Time::RealTime() >= options_.screenshotAt) {
            const Screenshot shot = Screenshot::Capture(window_.Width(), window_.Height());
            status_ = shot.SavePng(options_.screenshotFile) ? 0 : 1;
            if (status_ == 0)
                Log::Info("screenshot of frame ", frames, " written to ", options_.screenshotFile);
            break;
        }
        window_.Present();
        if (options_.secondsGiven && Time::RealTime() >= options_.seconds) break;
        const int target = Application::TargetFrameRate();
        pacer.WaitForNextFrame(target > 0 ? target : kDefaultFrameRate);
    }
    return frames;
}

}  // namespace ss
