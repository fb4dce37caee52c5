#include "platform/input/tilt.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/host/log.h"
#include "platform/input/input.h"

namespace ll {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;

struct State {
    bool held = false;
    Vec3 heldReading{0.0f};
    bool sdlStarted = false;
    SDL_Sensor* sensor = nullptr;
    bool fed = false;   // the host feeds readings (feedSensor)
    Vec3 sensorReading{0.0f, -1.0f, 0.0f};
    float standInRoll = 0.0f;    // degrees
    float standInPitch = 0.0f;   // degrees away from rest
};

State& state() {
    static State s;
    return s;
}

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// Moves `value` towards `target` by at most `maxStep`.
float approach(float value, float target, float maxStep) {
    if (value < target) return std::min(target, value + maxStep);
    return std::max(target, value - maxStep);
}

Vec3 standInReading(const State& s) {
    const float roll = s.standInRoll * kDegToRad;
    const float pitch = (Tilt::kStandInRestPitch + s.standInPitch) * kDegToRad;
    // Gravity in the screen's frame for a device pitched back by `pitch` and turned by `roll`.
    return Vec3(std::sin(roll) * std::cos(pitch), -std::cos(roll) * std::cos(pitch), -std::sin(pitch));
}

void openSensor(State& s) {
    if (!s.sdlStarted) {
        s.sdlStarted = true;
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            s.sensor = SDL_SensorOpen(i);
            if (s.sensor) {
                const char* name = SDL_SensorGetName(s.sensor);
                Log::info(std::string("Accelerometer: ") + (name ? name : "unnamed sensor"));
                break;
            }
        }
    }
}

} // namespace

Vec3 Tilt::acceleration() {
    const State& s = state();
    if (s.held) return s.heldReading;
    if (s.sensor || s.fed) return s.sensorReading;
    return standInReading(s);
}

float Tilt::rollDegrees() {
    const Vec3 a = acceleration();
    const float len = std::sqrt(a.x * a.x + a.y * a.y);
    if (len <= 1e-6f) return 0.0f;
    // Angle of gravity's projection on the screen from straight down.
    return std::atan2(a.x, -a.y) / kDegToRad;
}

bool Tilt::hasSensor() { return state().sensor != nullptr || state().fed; }
bool Tilt::isHeld() { return state().held; }

void Tilt::hold(const Vec3& reading) {
    State& s = state();
    s.held = true;
    s.heldReading = Vec3(finiteOr0(reading.x), finiteOr0(reading.y), finiteOr0(reading.z));
}

void Tilt::release() { state().held = false; }

void Tilt::feedSensor(const Vec3& reading) {
    State& s = state();
    s.fed = true;
    s.sensorReading = Vec3(finiteOr0(reading.x), finiteOr0(reading.y), finiteOr0(reading.z));
}

void Tilt::step(float seconds) {
    State& s = state();
    if (s.fed) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) openSensor(s);
    if (s.sensor) {
        float data[3] = {0.0f, 0.0f, 0.0f};
        if (SDL_SensorGetData(s.sensor, data, 3) == 0) {
            // SDL reports the push against gravity in m/s^2 in the portrait frame of the device;
            // the game holds it in landscape, turned a quarter to the left (the device's top
            // points to the left of the screen, its +X up the screen).
            const float g = SDL_STANDARD_GRAVITY;
            s.sensorReading = Vec3(data[1] / g, -data[0] / g, -data[2] / g);
        }
        return;
    }
    const float step = kStandInDegreesPerSecond * std::max(0.0f, seconds);
    const float rollTarget = (Input::key("E") ? kStandInMaxDegrees : 0.0f) - (Input::key("Q") ? kStandInMaxDegrees : 0.0f);
    const float pitchTarget = (Input::key("R") ? kStandInMaxDegrees : 0.0f) - (Input::key("F") ? kStandInMaxDegrees : 0.0f);
    s.standInRoll = approach(s.standInRoll, rollTarget, step);
    s.standInPitch = approach(s.standInPitch, pitchTarget, step);
}

void Tilt::reset() {
    State& s = state();
    s.held = false;
    s.heldReading = Vec3(0.0f);
    s.standInRoll = 0.0f;
    s.standInPitch = 0.0f;
}

} // namespace ll

#ifdef __EMSCRIPTEN__
// The device's orientation, turned by the page into the game's tilt reading.
extern "C" EMSCRIPTEN_KEEPALIVE void lifeline_tilt(float x, float y, float z) { ll::Tilt::feedSensor(ll::Vec3(x, y, z)); }
#endif
