#include "platform/input/input_devices.h"

#include <cmath>

#include "platform/core/value.h"
#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/tilt.h"
#include "platform/scenario/scenario_api.h"
#include "platform/time/time.h"

namespace ll {
namespace {

using scenario::Args;
using scenario::ScenarioError;

float finiteNumber(const std::string& word, const char* what) {
    const double v = scenario::parseNumber(word);
    float f = 0.0f;
    if (!doubleToFloat(v, f)) throw ScenarioError(std::string(what) + " must be a finite number, got '" + word + "'");
    return f;
}

} // namespace

void installInputDevices() {
    // Gamepad first: the axes read it.
    Input::addFrameStep("gamepad", [] { Gamepad::poll(); });
    Input::addFrameStep("tilt", [] { Tilt::step(Time::unscaledDeltaTime()); });
    Input::addFrameStep("axes", [] { Axes::step(Time::unscaledDeltaTime()); });

    scenario::registerCommand("axis", [](const Args& args) {
        if (args.size() != 2) throw ScenarioError("usage: axis Horizontal|Vertical VALUE");
        if (!Axes::isKnown(args[0]))
            throw ScenarioError("unknown axis '" + args[0] + "' (the axes are Horizontal and Vertical)");
        const float v = finiteNumber(args[1], "an axis value");
        if (v < -1.0f || v > 1.0f) throw ScenarioError("axis " + args[0] + " " + args[1] + ": an axis reads from -1 to 1");
        Axes::hold(args[0], v);
    });
    scenario::registerCommand("tilt", [](const Args& args) {
        if (args.size() != 3) throw ScenarioError("usage: tilt X Y Z (the accelerometer's reading in g)");
        Tilt::hold(Vec3(finiteNumber(args[0], "tilt X"), finiteNumber(args[1], "tilt Y"), finiteNumber(args[2], "tilt Z")));
    });
}

} // namespace ll
