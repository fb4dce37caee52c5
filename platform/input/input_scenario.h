#pragma once
namespace ll {
// Adds the input's scenario commands, a tester's hands on the devices:
//   key NAME down|up           a keyboard key held or released
//   pointer X Y down|move|up   the mouse finger at screen pixel X, Y
//   axis NAME VALUE            hold "Horizontal" or "Vertical" at VALUE (-1 to 1) until set again
//   tilt X Y Z                 the accelerometer's reading, in g, until set again
void registerInputScenario();
} // namespace ll
