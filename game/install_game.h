#pragma once
// The game on a started engine: what every platform's entry point calls after Engine::start.
namespace ll {

// Registers the game's component types and its scenario commands (ads), and installs the game's
// rules that the host's events reach: Escape or a gamepad's Start pauses and resumes a level, and
// the app going to the background pauses a level in play. Safe to call more than once.
void installGame();

} // namespace ll
