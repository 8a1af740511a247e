/*
 * Opens an SDL window with an OpenGL ES 3.0 context and keeps track of its size, scale and quit
 * state. Create readies SDL's video, tries the requested multisampling and then none, and reads
 * the first size. RefreshSize alone writes the size and scale; PollEvents compares that size with
 * the one it saw at the previous poll to decide whether the window was resized.
 */
#include "platform/desktop/window.h"

#include <SDL.h>

#include "platform/log/log.h"

namespace ss {

namespace {

// Once per process (see the header for why it is never undone).
bool PrepareVideo() {
    // The static keeps the first outcome, failure included: once video setup has failed, each
    // later Create returns null without trying again.
    static const bool ready = [] {
        // EGL rather than GLX, and an ES context, on X11 as on the phones.
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        // Hints come before the video start, which picks the driver; the GL attributes come after
        // it, because starting video resets them.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Warn("Window: no video: ", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        // SDL counts library loads. This one is never released, so the library stays in when the
        // last window is destroyed.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            Log::Warn("Window: no OpenGL ES library: ", SDL_GetError());
            return false;
        }
        return true;
    }();
    return ready;
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    if (!PrepareVideo()) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    std::unique_ptr<Window> w(new Window());
    // With 4 samples asked for, the passes use 4 and then 0. With 0 asked for, the first pass ends
    // the loop, so the same attempt is not repeated.
    for (int samples : {options.msaaSamples, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
        if (w->window_ != nullptr) {
            w->context_ = SDL_GL_CreateContext(w->window_);
            if (w->context_ != nullptr) break;
            // The sample count is fixed when a window is made, so the next attempt needs a new
            // window, not just a new context.
            SDL_DestroyWindow(w->window_);
            w->window_ = nullptr;
        }
        if (samples == 0) break;
        Log::Info("Window: ", samples, "x multisampling unavailable (", SDL_GetError(), "), trying without");
    }
    if (w->context_ == nullptr) {
        Log::Warn("Window: cannot create an OpenGL ES 3.0 window: ", SDL_GetError());
        return nullptr;
    }
    // The swap interval applies to the current context, which SDL_GL_CreateContext has just set.
    w->SetVsync(options.vsync);
    w->RefreshSize();
    // Without this the first PollEvents would report the opening size as a resize.
    w->polledWidth_ = w->width_;
    w->polledHeight_ = w->height_;
    return w;
}

Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Window::PollEvents(const EventHandler& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        // Size and close events of other windows are passed over here but still reach the handler.
        // The refresh comes first, so the handler converts positions with the new size.
        if (e.type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e.window.windowID) == window_) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshSize();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        }
        if (handler) handler(e);
    }
    // Sizes are compared rather than events counted, so a SetSize between polls is noticed too,
    // while a drag from 540 to 600 and back within one poll is not a resize.
    resized_ = width_ != polledWidth_ || height_ != polledHeight_;
    polledWidth_ = width_;
    polledHeight_ = height_;
    return !quit_;
}

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width_ = w;
    height_ = h;
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &pw, &ph);
    // A drawable 1080 wide in a window 540 wide gives 2; a zero window size falls back to 1
    // instead of dividing by it.
    pixelsPerPointX_ = pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1.0f;
    pixelsPerPointY_ = ph > 0 ? static_cast<float>(h) / static_cast<float>(ph) : 1.0f;
}

bool Window::SetVsync(bool vsync) {
    // Adaptive vsync first where offered; plain vsync otherwise.
    if (vsync && SDL_GL_SetSwapInterval(-1) == 0) return true;
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0) return true;
    Log::Info("Window: swap interval unchanged: ", SDL_GetError());
    return false;
}

// Width and Height are read again at once, but Resized can change only at the next PollEvents.
void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    RefreshSize();
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace ss
