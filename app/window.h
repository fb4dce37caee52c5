#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), and the translation
// of SDL's mouse, touch, keyboard and window events into the engine's input and screen size.
#include <functional>
#include <map>
#include <set>
#include <string>

#include <SDL.h>

namespace ll::app {

class Window {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The size the window opens at (the command line's --size); 1280x720 unless set.
    void setOpeningSize(int width, int height) {
        openWidth_ = width;
        openHeight_ = height;
    }
    // Opens the window and its GL context; false with `error` when no display can be used. While
    // open, Screen::requestSize resizes it.
    bool open(std::string& error);
    void close();

    // Handles every pending SDL event; false once the window was closed.
    bool pumpEvents();
    // Draws the frame (the renderer's world and UI) and shows it.
    void present();

    // Called when the app goes to the background or loses focus (true) and when it comes back
    // (false). Held keys and pointers are released before it runs.
    void setBackgroundHook(std::function<void(bool background)> hook) { backgroundHook_ = std::move(hook); }
    // What losing focus or going to the background does, and coming back (also for scenarios,
    // which have no window events). Each runs the hook only when the state changes.
    void enterBackground();
    void leaveBackground();

    // F11: between a window and the desktop's full screen.
    void toggleFullscreen();

private:
    void updateScreenSize();
    void handle(const SDL_Event& e);
    float scaleX() const;
    float scaleY() const;
    int fingerId(SDL_FingerID finger);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    bool closed_ = false;
    bool background_ = false;
    int openWidth_ = kWidth;
    int openHeight_ = kHeight;
    int drawableWidth_ = kWidth;
    int drawableHeight_ = kHeight;
    bool mouseHeld_ = false;
    std::map<SDL_FingerID, int> fingers_;   // SDL finger -> our pointer id (1, 2, ...)
    std::set<std::string> heldKeys_;
    std::function<void(bool)> backgroundHook_;
};

} // namespace ll::app
