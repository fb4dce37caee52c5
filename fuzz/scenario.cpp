// Fuzz target: scenario files. Parses the input as a scenario and runs it against the real game,
// headless, within a budget of frames so that waits end. Whatever a scenario says, the runner
// reports and ends with 0, 1 or 2 and a last line of counts.
#include "fuzz/fuzz_support.h"

#include <sstream>

#include "platform/engine/engine.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/scenario/scenario_script.h"
#include "platform/time/frame_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ll::fuzz::initEngine();
    const std::string file = "fuzz.scenario";
    const std::string text = ll::fuzz::text(data, size);

    ll::scenario::Script script;
    std::string error;
    int errorLine = -1;
    if (ll::scenario::parseScript(text, file, script, error, errorLine)) {
        for (const ll::scenario::ScriptLine& line : script.lines)
            ll::fuzz::require(!line.words.empty() && line.number >= 1, "a parsed line has words and a number");
    } else {
        ll::fuzz::require(!error.empty() && errorLine >= 1, "a parse error says what and where", error);
    }

    int framesLeft = 40;
    std::ostringstream report;
    ll::scenario::RunOptions options;
    options.out = &report;
    options.frame = [&framesLeft](float seconds) {
        if (framesLeft-- <= 0) return false;
        ll::FrameLoop::frame(seconds);
        return true;
    };
    const int status = ll::scenario::runScenarioText(text, file, options);
    ll::fuzz::require(status >= 0 && status <= 2, "the run ends with 0, 1 or 2");
    const std::string out = report.str();
    ll::fuzz::require(out.find(" passed, ") != std::string::npos, "the report ends with its counts", out);
    ll::Engine::resetForRun();
    return 0;
}
