#pragma once
// Tilt: the device's accelerometer, as the game sees it on a landscape screen.
//
// The reading is gravity (plus any shaking) in the frame of the screen, in units of g: x to the
// right of the screen, y up the screen, z out of the screen towards the player. A phone lying
// face up on a table reads (0, 0, -1); held upright it reads (0, -1, 0); turning it like a
// steering wheel to the right moves gravity towards +x (x = sin of the turn).
//
// Sources, first that applies: a reading held by a scenario (`tilt X Y Z`) until another one
// replaces it; a real accelerometer (SDL sensor, windowed runs, or the readings a host without
// SDL sensors feeds: a browser's device orientation); otherwise the desktop stand-in,
// a device held in the hands at 45 degrees that the keys turn: Q and E roll it left and right,
// R and F pitch it away and towards the player, up to 40 degrees, back to rest when released.
#include "platform/core/math.h"

namespace ll {

class Tilt {
public:
    static constexpr float kStandInMaxDegrees = 40.0f;
    static constexpr float kStandInDegreesPerSecond = 120.0f;
    static constexpr float kStandInRestPitch = 45.0f;

    static Vec3 acceleration();
    // The roll of the device about the screen's normal, in degrees (positive: turned right),
    // from the reading; 0 when the reading has no sideways or vertical part.
    static float rollDegrees();
    static bool hasSensor();
    static bool isHeld();

    // A fixed reading (scenario); non-finite parts are taken as 0.
    static void hold(const Vec3& reading);
    static void release();

    // The host's accelerometer when SDL has none for it (a browser's device orientation): the
    // latest reading, in the frame and units above. From the first one on, the device counts as
    // having a sensor; non-finite parts are taken as 0.
    static void feedSensor(const Vec3& reading);

    // One input frame: reads the sensor, or moves the stand-in by the keys over `seconds`.
    static void step(float seconds);
    // Back to the stand-in at rest, no held reading (new scenario).
    static void reset();
};

} // namespace ll
