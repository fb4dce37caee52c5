#pragma once
// A level of the gameplay scene played to its end by the autopilot, headless: the one way the
// game's --autoplay, the soak run and the benchmarks start a level and hand it to the autopilot.
//
//   loadLevel(level)         the gameplay scene for that level, as the level selection loads it
//   levelFrame()             one frame of 1/60 s, as the game's frame would run
//   startAutopilot()         the objective dismissed with its start button, as a finger would,
//                            and the vehicle handed to the autopilot
//   playLevelToEnd()         frames until the level is over
//
// runAutoplay does all four and reports the outcome. With LL_AUTOPLAY_TRACE set in the environment
// it also prints where the vehicle is and what the autopilot asks for, twice a second of play.
#include <functional>
#include <string>

#include "platform/core/scene_object.h"

namespace ll {

class Autopilot;

// The seconds of one autoplayed frame.
inline constexpr float kAutoplayFrameSeconds = 1.0f / 60.0f;

// Loads the gameplay scene for level `level` (0 to 9) at once. False with `error` when it does not load.
bool loadLevel(int level, std::string& error);

// Runs one frame of kAutoplayFrameSeconds and what is left of the frame's scene work.
void levelFrame();

// The objective panel's button that starts play (its click calls the game manager's
// readForGame), for tapping it as a finger would; empty when no such button is live.
SceneObject levelStartButton();

// Hands the vehicle of the level in play to an autopilot on a new object named `objectName`.
Autopilot& handToAutopilot(const std::string& objectName = "Autopilot");

// Dismisses the loaded level's objective with its start button and hands the vehicle to the
// autopilot. Null with `error` when no button starts the level.
Autopilot* startAutopilot(std::string& error);

// How a level played by autopilot ended.
enum class AutoplayEnd {
    Arrived,      // the player reached the destination
    Failed,       // the level's failure menu came up (a hazard)
    TimesUp,      // the clock ran out
    Unfinished,   // none of these within the seconds allowed
    NoGame,       // the level's GameManager went away
};

// Plays frames (levelFrame) until the level is over or `maxSeconds` of play have passed; `played`
// gets the seconds played. `afterFrame`, when given, is called after every frame with them.
AutoplayEnd playLevelToEnd(double maxSeconds, double& played, const std::function<void(double played)>& afterFrame = {});

// The longest a level is played by autopilot: the time it has left and a minute more.
double autoplayAllowance();

// Plays level `level` by autopilot from the gameplay scene, headless; prints the outcome and
// returns 0 when the level was completed before the time ran out, 1 otherwise, 2 when the game
// could not be set up.
int runAutoplay(int level);

} // namespace ll
