#pragma once
// Pausing a running level from outside its own buttons, as a phone game must: when the game loses
// focus or goes to the background, and when the player presses Escape or the gamepad's Start. The
// level's pause is the GameManager's `pauseGame`, called by name as the pause button calls it, so
// the pause panel, the slowed world, the stopped countdown and the banner requests are exactly the
// button's.
namespace ll {

// True when a GameManager is live and its level is being played: the world runs at TimeScale 1
// with no panel over it (objective, pause, time's up, failed, complete, loading overlay) and the
// destination not yet reached.
bool levelInPlay();

// Going to the background (or losing focus) pauses a level in play. Coming back changes nothing;
// the player resumes with the pause panel's button.
void onBackground(bool background);

// Escape (or a gamepad's Start or Back button) is "back" in a level: it closes the settings panel,
// pauses a level in play and resumes a paused one (an input frame step).
void installPauseKey();

} // namespace ll
