/*
 * Holds one set of axis and button values that either SDL or direct calls fill. poll starts SDL's
 * controller support when video is running, finds or drops a controller, and writes its readings
 * through the same setters that tests use, so both routes get the same clamping. Stick values are
 * stored as fed, and the dead zone is applied when axis reads them.
 */
#include "platform/input/gamepad.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/host/log.h"

namespace ll {
namespace {

struct State {
    std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
    std::array<bool, static_cast<size_t>(GamepadButton::Count)> buttons{};
    bool connected = false;
    SDL_GameController* controller = nullptr;
    bool sdlStarted = false;
    // Starting at 0 makes the first poll scan at once.
    int framesToScan = 0;
};

State& state() {
    static State s;
    return s;
}

// Full travel still gives 1 and there is no jump at the edge: 0.15 gives 0, 0.575 gives 0.5 and 1
// gives 1. The sign is put back at the end.
float deadZone(float v) {
    if (std::fabs(v) < Gamepad::kStickDeadZone) return 0.0f;
    // Rescaled so that the stick still reaches 1 at full travel.
    const float s = (std::fabs(v) - Gamepad::kStickDeadZone) / (1.0f - Gamepad::kStickDeadZone);
    return std::copysign(std::min(1.0f, s), v);
}

float clampAxis(GamepadAxis a, float v) {
    // A NaN would pass through clamp unchanged, so non-finite input counts as centred.
    if (!std::isfinite(v)) return 0.0f;
    if (a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger) return std::clamp(v, 0.0f, 1.0f);
    return std::clamp(v, -1.0f, 1.0f);
}

// Looks for a controller now and then; plugging one in needs no restart.
void scanForController(State& s) {
    // An attached controller is kept, so a second one is not looked at until the first is gone.
    if (s.controller && SDL_GameControllerGetAttached(s.controller)) return;
    if (s.controller) {
        SDL_GameControllerClose(s.controller);
        s.controller = nullptr;
        Log::info("Gamepad disconnected");
    }
    // After a scan, the next one comes on the sixtieth call without a controller, which spares
    // listing the devices every frame.
    if (--s.framesToScan > 0) return;
    s.framesToScan = 60;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        s.controller = SDL_GameControllerOpen(i);
        // Opening can fail; the loop then tries the next device.
        if (s.controller) {
            const char* name = SDL_GameControllerName(s.controller);
            Log::info(std::string("Gamepad connected: ") + (name ? name : "unnamed controller"));
            return;
        }
    }
}

// SDL's range is -32768 to 32767, so the lowest reading lands just below -1 and setAxis clamps it.
float readAxis(SDL_GameController* c, SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a) / 32767.0f; }

} // namespace

float Gamepad::axis(GamepadAxis a) {
    const State& s = state();
    const float v = s.axes[static_cast<size_t>(a)];
    if (a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger) return v;
    return deadZone(v);
}

bool Gamepad::button(GamepadButton b) { return state().buttons[static_cast<size_t>(b)]; }
bool Gamepad::connected() { return state().connected; }

void Gamepad::setAxis(GamepadAxis a, float value) {
    if (a == GamepadAxis::Count) return;
    state().axes[static_cast<size_t>(a)] = clampAxis(a, value);
}

void Gamepad::setButton(GamepadButton b, bool held) {
    if (b == GamepadButton::Count) return;
    state().buttons[static_cast<size_t>(b)] = held;
}

void Gamepad::setConnected(bool connected) { state().connected = connected; }

void Gamepad::poll() {
    State& s = state();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;   // headless: fed values only
    if (!s.sdlStarted) {
        // Set before the attempt, so a failure is logged once and not retried; later polls leave
        // at the check below.
        s.sdlStarted = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::info(std::string("Gamepad support unavailable: ") + SDL_GetError());
            return;
        }
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    scanForController(s);
    // Overwrites whatever setConnected fed, once polling gets this far.
    s.connected = s.controller != nullptr;
    if (!s.controller) return;
    SDL_GameController* c = s.controller;
    setAxis(GamepadAxis::LeftX, readAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    setAxis(GamepadAxis::LeftY, -readAxis(c, SDL_CONTROLLER_AXIS_LEFTY));   // SDL's y points down
    setAxis(GamepadAxis::RightX, readAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    setAxis(GamepadAxis::RightY, -readAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    setAxis(GamepadAxis::LeftTrigger, readAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    setAxis(GamepadAxis::RightTrigger, readAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    const std::pair<GamepadButton, SDL_GameControllerButton> buttons[] = {
        {GamepadButton::A, SDL_CONTROLLER_BUTTON_A},
        {GamepadButton::B, SDL_CONTROLLER_BUTTON_B},
        {GamepadButton::X, SDL_CONTROLLER_BUTTON_X},
        {GamepadButton::Y, SDL_CONTROLLER_BUTTON_Y},
        {GamepadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {GamepadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {GamepadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
        {GamepadButton::Start, SDL_CONTROLLER_BUTTON_START},
    };
    for (const auto& [ours, sdl] : buttons) setButton(ours, SDL_GameControllerGetButton(c, sdl) != 0);
}

void Gamepad::reset() {
    State& s = state();
    s.axes.fill(0.0f);
    s.buttons.fill(false);
    // An open controller stays open through a reset, so it still counts as connected; a fed
    // connection is dropped.
    s.connected = s.controller != nullptr;
}

} // namespace ll
