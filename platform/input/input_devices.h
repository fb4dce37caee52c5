#pragma once
// The input that the engine adds on top of keys and touches: the gamepad, device tilt and the
// virtual axes, rolled every input frame (their scenario commands are in input_scenario.h).
namespace ll {

// Adds the input frame steps. Safe to call more than once.
void installInputDevices();

} // namespace ll
