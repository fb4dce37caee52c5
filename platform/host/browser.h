#pragma once
// The game in a browser page (the web build; tools/web/ has the page). A page's script must
// return to the browser between frames, so the host's loop is not a loop of ours: the frame
// function is called back by the browser, and what follows the loop runs once it has ended.
// Under node and on the desktop, inPage() is false and the game keeps its own loop.
#include <functional>

namespace ll::browser {

// True when the game runs in a browser page.
bool inPage();

// Runs `hook` after each frame and each slice of the page's loop (runFrames, runSlices), where
// what sits above the host has its per-frame work for the page (the store copies its commits to
// the page's storage). Replaces the hook set before; outside a page it never runs.
void setAfterFrame(std::function<void()> hook);

#ifdef __EMSCRIPTEN__

// Calls `frame(seconds since the previous call)` from the browser's animation frames until it
// returns false, then `finished()`. Does not return: the caller's stack stays as it is (its
// locals live on for the frames) while control goes back to the page.
[[noreturn]] void runFrames(std::function<bool(float seconds)> frame, std::function<void()> finished);
// Calls `step()` as often as the page can, in slices of a few milliseconds with the page's own
// work (messages, storage, the console) between them, until it returns false, then `finished()`.
// For runs that draw nothing and keep no real time (a headless scenario). Does not return, as
// runFrames.
[[noreturn]] void runSlices(std::function<bool()> step, std::function<void()> finished);

// Tells the page the game has ended with `status` (its exit status on the desktop).
void finished(int status);
#endif

} // namespace ll::browser
