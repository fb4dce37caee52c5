#pragma once
// The input that the engine adds on top of keys and touches: the gamepad, device tilt and the
// virtual axes, rolled every input frame, and their scenario commands:
//   axis NAME VALUE   hold "Horizontal" or "Vertical" at VALUE (-1 to 1) until set again
//   tilt X Y Z        the accelerometer's reading, in g, until set again
namespace ll {

// Adds the input frame steps and the scenario commands and resets. Safe to call more than once.
void installInputDevices();

} // namespace ll
