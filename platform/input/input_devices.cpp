/*
 * Registers the per-frame updates of gamepad, tilt and axes with Input; the last two advance by
 * unscaled time, independent of the game's time scale.
 */
#include "platform/input/input_devices.h"

#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/tilt.h"
#include "platform/time/time.h"

namespace ll {

void installInputDevices() {
    // Gamepad first: the axes read it.
    Input::addFrameStep("gamepad", [] { Gamepad::poll(); });
    Input::addFrameStep("tilt", [] { Tilt::step(Time::unscaledDeltaTime()); });
    Input::addFrameStep("axes", [] { Axes::step(Time::unscaledDeltaTime()); });
}

} // namespace ll
