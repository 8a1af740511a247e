#pragma once
#include <cstdint>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "app/script_player.h"

namespace ss {

class Window;
class World;

// Runs the game loop in a window on real frame time until the window is closed or the game
// quits: the window's events become input, script events arrive when their real time comes,
// the frame is drawn and shown, and the loop keeps to the engine's target frame rate (60 until
// the game sets one) on top of vsync. F3 shows or hides the frame-time overlay. With --screenshot the frame
// drawn once --at seconds have passed is written as a PNG and the loop ends; with --seconds the
// loop ends once that much real time has passed and the frame drawn then is shown (--seconds 0:
// one frame). The World's RenderSystem must be ready (see RenderSystem).
class WindowedRunner {
 public:
    WindowedRunner(Window& window, World& world, const Options& options, std::vector<ScriptEvent> script)
        : window_(window), world_(world), options_(options), script_(world, std::move(script)) {}
    // Returns the number of frames run.
    uint64_t Run();
    // 0, or 1 when the screenshot could not be written.
    int Status() const { return status_; }

 private:
    Window& window_;
    World& world_;
    const Options& options_;
    ScriptPlayer script_;
    int status_ = 0;
};

}  // namespace ss
