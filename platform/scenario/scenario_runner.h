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
#include <memory>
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

// The same run as runScenarioFile, driven a step at a time by a host whose loop is not ours (a
// browser page returns to the page between frames).
class ScenarioRun {
public:
    // Reads the file; when it parses, the engine is reset for the run (a file that does not
    // parse is reported at once and the run has ended).
    explicit ScenarioRun(const std::string& path, const RunOptions& options = {});
    ~ScenarioRun();
    ScenarioRun(const ScenarioRun&) = delete;
    ScenarioRun& operator=(const ScenarioRun&) = delete;
    // Runs the script until one frame has been run, or to its end; false once it has ended.
    bool step();
    // The result, as runScenarioFile's, once step() has returned false.
    int result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ll::scenario
