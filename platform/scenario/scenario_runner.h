#pragma once
// The scenario runner: reads a scenario file and drives the game with it, frame by frame, as a
// tester's hands would (the language is written down in the project's scenario notes; every
// command and expectation form there is handled here or by a subsystem through scenario_api.h).
//
// Output: a failed expectation prints "FILE:LINE: expected WHAT, got WHAT" and the run goes on;
// a command that cannot run prints "FILE:LINE: error: ..." and ends the run. The last line is
// "N passed, N failed". The result is 0 when nothing failed, 1 when an expectation failed, 2 on
// an error.
#include <functional>
#include <iosfwd>
#include <string>

namespace ll::scenario {

struct RunOptions {
    // Runs one frame of `seconds` of real time; returning false ends the run with an error (the
    // window was closed). Empty: FrameLoop::frame.
    std::function<bool(float seconds)> frame;
    // A window shows the run: screenshots are possible.
    bool windowed = false;
    // Where the report goes; null: standard output.
    std::ostream* out = nullptr;
};

// Seconds of real time per scenario frame.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// How long an `until` waits when it does not say.
constexpr double kDefaultUntilSeconds = 30.0;

// Runs the scenario file at `path` from a fresh engine state; see above for the result.
int runScenarioFile(const std::string& path, const RunOptions& options = {});
// Runs scenario text (`file` names it in messages).
int runScenarioText(const std::string& text, const std::string& file, const RunOptions& options = {});

} // namespace ll::scenario
