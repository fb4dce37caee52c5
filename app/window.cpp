/*
 * Owns the SDL window and its GL context, and feeds SDL's events to the engine. open starts SDL
 * video, makes the window and context, reads the drawable size and starts the renderer; close
 * undoes whatever part of that was reached. Each frame, pumpEvents passes the waiting events to
 * handle, which updates Input, the screen size or the background state, and present draws and
 * swaps. The records of held keys, mouse button and fingers let enterBackground release them
 * without waiting for their own events.
 */
#include "app/window.h"

#include <algorithm>

#include "platform/core/math.h"
#include "platform/host/browser.h"
#include "platform/host/log.h"
#include "platform/input/input.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/ui/screen.h"

namespace ll::app {

Window::~Window() { close(); }

bool Window::open(std::string& error) {
    // Mouse and touch arrive separately: touches synthesised from the mouse would press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    // The page's canvas is the window (the page sizes it); the keys are the whole page's. Under
    // node there is no page.
    if (!browser::inPage()) {
        error = "there is no browser page to draw in";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
#else
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not set. Naming a driver in SDL_VIDEODRIVER is
    // enough on its own, without either display variable.
    if (!(x11 && *x11) && !(wayland && *wayland) && !(driver && *driver)) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Only the display systems that the environment names (others print noise when they fail).
    if (!(driver && *driver)) SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? (x11 && *x11 ? "wayland,x11" : "wayland") : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // From here on close must give the subsystems back, so later failures go through close before
    // they return.
    sdlStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing; only take them when asked.
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && (std::string(current) == "offscreen" || std::string(current) == "dummy") &&
        !(driver && std::string(driver) == current)) {
        error = std::string("SDL found only its '") + current + "' video driver";
        close();
        return false;
    }
#endif
#ifdef LL_GLES
    // WebGL2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Lifeline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, openWidth_, openHeight_,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = SDL_GetError();
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
#ifdef LL_GLES
        error = std::string("no WebGL2 context: ") + SDL_GetError();
#else
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
#endif
        close();
        return false;
    }
#ifndef LL_GLES
    // epoxy counts ten times the major version plus the minor: 3.2 is 32, fails the test and is
    // printed as "3.2". The call needs a current context, which SDL_GL_CreateContext has just
    // made.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ", the game needs 3.3";
        close();
        return false;
    }
#endif
    SDL_GL_SetSwapInterval(1);
    // Replaces the default size with the real one before the renderer starts.
    updateScreenSize();
    // The hook holds this object, so close removes it before the window goes. The size is read
    // back afterwards because the drawable can differ from what was asked for.
    Screen::setResizeHook([this](int width, int height) {
        SDL_SetWindowSize(window_, width, height);
        updateScreenSize();
    });
    std::string renderError;
    // A renderer that fails does not fail open: the window stays usable and present shows a plain
    // background instead.
    if (!Renderer::init(renderError)) Log::error("The renderer could not start: " + renderError);
    return true;
}

// Works after a partly finished open and when called twice, since each step tests its own member
// and clears it. The order matters: the renderer shuts down while its context still exists, and
// the context goes before the window.
void Window::close() {
    if (window_) Screen::setResizeHook(nullptr);
    if (context_) Renderer::shutdown();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

void Window::updateScreenSize() {
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    Screen::setSize(drawableWidth_, drawableHeight_);
}

// Mouse coordinates come in window units; the screen is measured in drawable pixels.
float Window::scaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // With a 1280 wide window and 2560 drawable pixels the factor is 2, so a click at x 100 lands
    // at 200. A width of zero gives 1 instead of a division by zero.
    return w > 0 ? static_cast<float>(drawableWidth_) / w : 1.0f;
}
float Window::scaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(drawableHeight_) / h : 1.0f;
}

// A known finger keeps its id; a new one takes the smallest free id from 1 up. With 1 and 3 held,
// the next finger gets 2.
int Window::fingerId(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers_[finger] = id;
    return id;
}

bool Window::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !closed_;
}

// Several events can report one change, such as a minimise that also loses focus. That is
// harmless, because the background calls run the hook only on a real change.
void Window::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: updateScreenSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: leaveBackground(); break;
#ifdef __EMSCRIPTEN__
        // The page hidden (another tab, the phone locked or switched to another app) is the
        // game in the background.
        case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
        case SDL_WINDOWEVENT_SHOWN: leaveBackground(); break;
#endif
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: enterBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: leaveBackground(); break;
    case SDL_APP_TERMINATING: closed_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseHeld_ = true;
        Input::pointerDown(Input::kMousePointer, Vec2(e.button.x * scaleX(), e.button.y * scaleY()));
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only during a press that began here, so moving the mouse with no button
        // held sends nothing to Input.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
        Input::pointerMove(Input::kMousePointer, Vec2(e.motion.x * scaleX(), e.motion.y * scaleY()));
        break;
    case SDL_MOUSEBUTTONUP:
        // The button may already have been released by enterBackground; its late event is then
        // dropped instead of ending the press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
        mouseHeld_ = false;
        Input::pointerUp(Input::kMousePointer, Vec2(e.button.x * scaleX(), e.button.y * scaleY()));
        break;
    case SDL_FINGERDOWN:
        // SDL gives touch positions as fractions of the window, so they are multiplied by the
        // drawable size without scaleX: 0.5 of 1280 is 640.
        Input::pointerDown(fingerId(e.tfinger.fingerId), Vec2(e.tfinger.x * drawableWidth_, e.tfinger.y * drawableHeight_));
        break;
    case SDL_FINGERMOTION:
        // A finger forgotten by enterBackground can still send events. Without this test,
        // fingers_[...] would add it with the id 0.
        if (!fingers_.count(e.tfinger.fingerId)) break;
        Input::pointerMove(fingers_[e.tfinger.fingerId], Vec2(e.tfinger.x * drawableWidth_, e.tfinger.y * drawableHeight_));
        break;
    case SDL_FINGERUP:
        if (!fingers_.count(e.tfinger.fingerId)) break;
        Input::pointerUp(fingers_[e.tfinger.fingerId], Vec2(e.tfinger.x * drawableWidth_, e.tfinger.y * drawableHeight_));
        // Erased only after pointerUp has read the id, which is then free for the next finger.
        fingers_.erase(e.tfinger.fingerId);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Repeats from a held key are dropped, so F11 and F12 act once per press. Both keys still
        // go on to Input below.
        if (e.key.repeat) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) Renderer::screenshotWithTimestamp(".");
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) toggleFullscreen();
        const std::string name = Input::keyNameForSdlScancode(e.key.keysym.scancode);
        if (name.empty()) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down) heldKeys_.insert(name);
        else heldKeys_.erase(name);
        Input::setKey(name, down);
        break;
    }
    default: break;
    }
}

// Whatever is held when the app loses focus would never see its release: let go of it now.
void Window::enterBackground() {
    // The releases come before the background_ test, so anything pressed while already in the
    // background is let go too. They have no event of their own, so pointers end at Input's
    // current position.
    for (const std::string& k : heldKeys_) Input::setKey(k, false);
    heldKeys_.clear();
    if (mouseHeld_) Input::pointerUp(Input::kMousePointer, Input::pointerPosition());
    mouseHeld_ = false;
    for (const auto& [finger, id] : fingers_) Input::pointerUp(id, Input::pointerPosition());
    fingers_.clear();
    if (background_) return;
    background_ = true;
    if (backgroundHook_) backgroundHook_(true);
}

// Nothing released on the way out is pressed again here; a key still held down needs a new press.
void Window::leaveBackground() {
    if (!background_) return;
    background_ = false;
    if (backgroundHook_) backgroundHook_(false);
}

void Window::toggleFullscreen() {
    if (!window_) return;
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and shares one with plain full
    // screen, so the whole mask is compared.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::error(std::string("The window could not change to ") + (full ? "a window" : "full screen") + ": " + SDL_GetError());
    updateScreenSize();
}

void Window::present() {
    if (Renderer::initialized()) {
        Renderer::drawFrame(drawableWidth_, drawableHeight_);
    } else {
        // Without a renderer the back buffer would hold undefined content, so it is cleared to a
        // dark colour before the swap.
        glViewport(0, 0, drawableWidth_, drawableHeight_);
        glClearColor(0.06f, 0.07f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    SDL_GL_SwapWindow(window_);
}

} // namespace ll::app
