#pragma once
// The desktop window and its OpenGL ES 3.0 context (through EGL, so desktop Mesa runs the same
// GL as the phones). Portrait 540 x 960 by default, half the design canvas.
//
// Lifetime: create one at a time on the main thread; its context is current from creation on.
// Destroy every GL object (renderer, meshes, fonts) before the window. SDL's video subsystem
// and the GL driver stay loaded until the process exits: reloading Mesa's driver for each
// window is slow, and the driver does not free everything when it is unloaded.
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace ss {

struct WindowOptions {
    std::string title = "Somersault";
    int width = 540;  // window size; fullscreen takes the desktop's
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // no window on screen, still a real framebuffer (tests, benchmarks)
    bool resizable = true;
    // Multisampling of the window's own framebuffer; falls back to none if the driver refuses.
    // The game leaves it at 0: its renderer smooths the scene's edges offscreen, the way the
    // GL can afford (see RenderSystem).
    int msaaSamples = 0;
};

class Window {
 public:
    using EventHandler = std::function<void(const SDL_Event&)>;

    // Null (logged) when no window or context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains pending events: notes resizes and quit requests, then hands every event to the
    // handler (input goes there). Returns false once quitting was requested.
    bool PollEvents(const EventHandler& handler = {});
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    // True when the size changed between the last two PollEvents calls (a drag of the window
    // edge, SetSize, a fullscreen switch): the frame about to be drawn needs the new size.
    bool Resized() const { return resized_; }

    // Drawable size in pixels: the viewport for the renderers.
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Aspect() const {
        return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    }
    // Drawable pixels per window coordinate (mouse events come in window coordinates; they
    // differ from pixels on high-density screens).
    float PixelsPerPointX() const { return pixelsPerPointX_; }
    float PixelsPerPointY() const { return pixelsPerPointY_; }

    // False when the driver cannot change the swap interval.
    bool SetVsync(bool vsync);
    void SetSize(int width, int height);
    // Shows the frame just drawn.
    void Present();

 private:
    Window() = default;
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    int polledWidth_ = 0, polledHeight_ = 0;
    float pixelsPerPointX_ = 1.0f, pixelsPerPointY_ = 1.0f;
    bool quit_ = false;
    bool resized_ = false;
};

}  // namespace ss
