/*
 * Plays a parsed scenario against the running engine and turns it into an exit status: 0 when
 * nothing failed, 1 after failed expectations, 2 after an error. Runner is a state machine:
 * advance executes lines until one leaves a wait in `wait_`, and each later call takes that wait
 * one step further. Command handlers throw ScenarioError to stop the run, whereas a failed
 * expectation is reported, counted and passed over. ScenarioRun lets a caller go frame by frame,
 * while runScenarioFile and runScenarioText run to the end; both reset the engine after a
 * successful parse and before the first line.
 */
#include "platform/scenario/scenario_runner.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/scenario/scenario_dump.h"
#include "platform/scenario/scenario_expectations.h"
#include "platform/scenario/scenario_script.h"
#include "platform/scenario/scenario_support.h"
#include "platform/time/frame_loop.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace ll::scenario {

namespace {

using Clock = std::chrono::steady_clock;

// While a scene builds in the background, each frame also gives the worker this much real time.
constexpr auto kBackgroundPause = std::chrono::milliseconds(1);

// Good for one run: begin rewinds the script but leaves the pass, fail and frame totals as they
// are, so a second script would add to them.
class Runner {
public:
    Runner(const RunOptions& options) : options_(options), out_(options.out ? *options.out : std::cout) {}

    int run(const Script& script) {
        begin(script);
        while (advance()) {
        }
        return result_;
    }

    // A run a step at a time: begin, then advance until it returns false; result() then.
    void begin(const Script& script) {
        // Only the address is kept, so the script must stay alive and unchanged until the run
        // ends.
        script_ = &script;
        next_ = 0;
        wait_ = Wait{};
        done_ = false;
    }
    // Runs the lines up to the next one that waits for a frame, or one frame of the wait in
    // progress; false once the run has ended (its report printed).
    bool advance() {
        if (done_) return false;
        try {
            if (wait_.kind != Wait::None) {
                continueWait();
                return true;
            }
            while (wait_.kind == Wait::None) {
                if (next_ >= script_->lines.size()) {
                    end(finish(false));
                    return false;
                }
                // The index moves on before the line runs, so a line that leaves a wait is not
                // started again, while `line_` still names it in reports made during the wait.
                line_ = &script_->lines[next_++];
                runLine(line_->words);
            }
        } catch (const ScenarioError& e) {
            // Also reached by what a frame throws during a wait, such as the closed window; the
            // report then names the line that is waiting.
            report(std::string("error: ") + e.what());
            end(finish(true));
            return false;
        }
        return true;
    }
    int result() const { return result_; }
    int64_t framesRun() const { return framesRun_; }

    // Prints its own prefix because report needs `script_` and `line_`, which are still null when
    // parsing fails. A line number of 0 is left out.
    int failParse(const std::string& file, int lineNumber, const std::string& error) {
        out_ << file;
        if (lineNumber > 0) out_ << ":" << lineNumber;
        out_ << ": error: " << error << "\n";
        end(finish(true));
        return result_;
    }

private:
    using Handler = void (Runner::*)(const Words&);

    // What the line in progress waits for, a frame at a time: a number of frames (`frames`,
    // `wait`), or a condition (`until`).
    struct Wait {
        enum Kind { None, Frames, Until } kind = None;
        // What remains of a Frames wait. The members below serve Until: `limit` is in seconds,
        // `frameTime` adds up the game time run so far, and `started` marks real time.
        int64_t frames = 0;
        Words condition;
        double limit = 0.0;
        double frameTime = 0.0;
        Clock::time_point started;
    };

    void end(int result) {
        result_ = result;
        done_ = true;
        wait_ = Wait{};
    }

    void continueWait() {
        if (wait_.kind == Wait::Frames) {
            // With 3 frames left the counter goes 3, 2, 1, 0 over three calls of one frame each,
            // and the third call clears the wait, so no empty step follows.
            if (wait_.frames-- > 0) runFrame();
            if (wait_.frames <= 0) wait_ = Wait{};
            return;
        }
        untilStep();
    }

    int finish(bool error) {
        out_ << passed_ << " passed, " << failed_ << " failed" << std::endl;
        if (error) return 2;
        return failed_ > 0 ? 1 : 0;
    }

    void report(const std::string& text) { out_ << script_->file << ":" << line_->number << ": " << text << std::endl; }

    void runLine(const Words& words) {
        const std::string& name = words[0].text;
        if (words[0].quoted) throw ScenarioError("a command name cannot be quoted");
        // A subsystem may add commands (or take one over) through the shared registry.
        if (const WordCommandFn* fn = findWordCommand(name)) {
            (*fn)(Words(words.begin() + 1, words.end()));
            return;
        }
        static const std::map<std::string, Handler> handlers = {
            {"launch", &Runner::launch},     {"load", &Runner::load},       {"platform", &Runner::platform},
            {"frames", &Runner::frames},     {"wait", &Runner::wait},       {"until", &Runner::until},
            {"call", &Runner::call},         {"set", &Runner::set},         {"expect", &Runner::expect},
            {"clearlog", &Runner::clearlog}, {"dump", &Runner::dump},       {"echo", &Runner::echo},
            {"screenshot", &Runner::screenshot}, {"activate", &Runner::activate},
            {"deactivate", &Runner::deactivate},
        };
        auto it = handlers.find(name);
        if (it == handlers.end()) throw ScenarioError("unknown command '" + name + "'");
        (this->*(it->second))(Words(words.begin() + 1, words.end()));
    }

    // --- time ------------------------------------------------------------------------------------

    void runFrame() {
        // Counted before the frame runs; ScenarioRun::step watches this total to know that a frame
        // has been spent.
        ++framesRun_;
        // Sampled first, because the frame itself may complete the load.
        const bool background = SceneManager::hasPendingLoad();
        if (options_.frame) {
            if (!options_.frame(kFrameSeconds)) throw ScenarioError("the window was closed");
        } else {
            FrameLoop::frame(kFrameSeconds);
        }
        if (background) std::this_thread::sleep_for(kBackgroundPause);
    }

    void frames(const Words& w) {
        checkArity(w, 1, 1, "frames N");
        waitFrames(parseInteger(w[0].text, 0, INT32_MAX));
    }

    void waitFrames(int64_t n) {
        if (n <= 0) return;
        wait_ = Wait{};
        wait_.kind = Wait::Frames;
        wait_.frames = n;
    }

    void wait(const Words& w) {
        checkArity(w, 1, 1, "wait SECONDS");
        const double s = parseNumber(w[0].text);
        if (s < 0 || s > 1e6) throw ScenarioError("wait needs 0 to 1000000 seconds, got " + w[0].text);
        // Rounds to the nearest whole frame: a time under half a frame waits for none, and if
        // kFrameSeconds were 0.02, 0.5 seconds would become 25 frames.
        waitFrames(std::llround(s / kFrameSeconds));
    }

    void until(const Words& w) {
        Words condition = w;
        double limit = kDefaultUntilSeconds;
        // `until active /Canvas within 5` loses its last two words and gets a limit of 5. A quoted
        // "within" stays part of the condition, so it can still be a text to compare with.
        if (condition.size() >= 2 && !condition[condition.size() - 2].quoted && condition[condition.size() - 2].text == "within") {
            limit = parseNumber(condition.back().text);
            if (limit < 0 || limit > 1e6) throw ScenarioError("within needs 0 to 1000000 seconds, got " + condition.back().text);
            condition.resize(condition.size() - 2);
        }
        if (condition.empty()) throw ScenarioError("usage: until CONDITION [within SECONDS]");
        if (!isExpectationForm(condition[0].text)) throw ScenarioError("unknown expectation '" + condition[0].text + "'");
        wait_ = Wait{};
        wait_.kind = Wait::Until;
        wait_.condition = std::move(condition);
        wait_.limit = limit;
        wait_.started = Clock::now();
        // Tested at once, before a frame runs: a condition that already holds costs no frame, and
        // a limit of 0 gives exactly one test.
        untilStep();
    }

    // Tests the `until` condition; when it neither holds nor has run out of time, runs a frame.
    void untilStep() {
        // This refers into `wait_`, so `wait_` may be cleared only after the last use of the
        // condition.
        const Words& condition = wait_.condition;
        std::string expected, got;
        bool holds = false;
        try {
            holds = evaluateExpectation(condition, expected, got);
        } catch (const ScenarioError& e) {
            // What is not there yet may appear (a scene still loading): keep waiting.
            if (!isNoMatch(e)) throw;
            // The form may have thrown before it filled `expected`, so the report shows the
            // condition as it was written, quotes included.
            expected.clear();
            for (const Word& word : condition) expected += (expected.empty() ? "" : " ") + (word.quoted ? quote(word.text) : word.text);
            got = e.what();
        }
        if (holds) {
            ++passed_;
            wait_ = Wait{};
            return;
        }
        // The 1e-9 in the test below absorbs rounding in the summed frame time: ten additions of
        // 0.1 give 0.9999999999999999, which would otherwise miss a limit of 1 and cost another
        // frame.
        const double wall = std::chrono::duration<double>(Clock::now() - wait_.started).count();
        // Background work needs real time too: while a load is pending, the wall clock must
        // also have run out before giving up.
        if (wait_.frameTime >= wait_.limit - 1e-9 && (wall >= wait_.limit || !SceneManager::hasPendingLoad())) {
            // Running out of time is a failed expectation, not an error, so the script goes on
            // with its next line.
            ++failed_;
            report("expected " + expected + " within " + number(wait_.limit) + " s, got " + got);
            wait_ = Wait{};
            return;
        }
        // The condition is tested again only on the next advance, so one call never runs more than
        // one frame.
        runFrame();
        wait_.frameTime += kFrameSeconds;
    }

    // --- scenes and the app -------------------------------------------------------------------------

    void launch(const Words& w) {
        checkArity(w, 0, 0, "launch");
        const BuildEntry* first = SceneManager::buildList().first();
        if (!first) throw ScenarioError("the build list has no scene to launch");
        std::string error;
        if (!SceneManager::loadSceneNow(first->names.front(), error)) throw ScenarioError("launch failed: " + error);
    }

    void load(const Words& w) {
        checkArity(w, 1, 1, "load NAME");
        std::string error;
        if (!SceneManager::loadSceneNow(w[0].text, error)) throw ScenarioError("cannot load " + w[0].text + ": " + error);
    }

    void platform(const Words& w) {
        checkArity(w, 1, 1, "platform Android|iOS|Desktop");
        if (!Host::setPlatform(w[0].text)) throw ScenarioError("unknown platform '" + w[0].text + "' (Android, iOS or Desktop)");
    }

    // --- reaching into the game ------------------------------------------------------------------------

    void call(const Words& w) {
        checkArity(w, 1, 2, "call Type.method [ARG]");
        const std::string& dotted = w[0].text;
        const size_t dot = dotted.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size())
            throw ScenarioError("expected Type.method, got '" + dotted + "'");
        const TypeInfo& type = requireType(dotted.substr(0, dot));
        const MethodInfo* m = type.method(dotted.substr(dot + 1));
        if (!m) throw ScenarioError(type.name + " has no method " + dotted.substr(dot + 1));
        Value arg;
        const bool given = w.size() > 1;
        switch (m->arg) {
        case ArgKind::None:
            if (given) throw ScenarioError(dotted + " takes no argument");
            break;
        case ArgKind::Int:
            if (!given || w[1].quoted) throw ScenarioError(dotted + " needs an integer argument");
            // The int range is enforced here, so 3000000000 is refused before it can reach a
            // method that takes an int.
            arg = parseInteger(w[1].text, INT_MIN, INT_MAX);
            break;
        case ArgKind::Float:
            if (!given || w[1].quoted) throw ScenarioError(dotted + " needs a number argument");
            arg = static_cast<double>(parseFloat(w[1].text));
            break;
        case ArgKind::String:
            if (given) arg = w[1].text;
            break;
        }
        // Looked up after the argument has been checked, so a malformed call is reported as such
        // even when no object is live.
        Component* c = firstLive(type);
        if (!c) throw NoMatch("no live " + type.name + " to call " + dotted + " on");
        m->call(c, arg);
    }

    void set(const Words& w) {
        checkArity(w, 2, 2, "set Type.member VALUE");
        const Member m = requireMember(w[0].text);
        if (!m.field->set) throw ScenarioError(m.name + " cannot be set");
        std::string err;
        if (!m.field->set(m.component, wordValue(w[1]), err))
            throw ScenarioError("cannot set " + m.name + " to " + w[1].text + ": " + err);
    }

    void expect(const Words& w) {
        std::string expected, got;
        // Tests once, at this moment. The NoMatch that `until` would wait out is not caught here,
        // so an absent object ends the run with status 2, while a condition that merely fails is
        // counted and the run continues.
        if (evaluateExpectation(w, expected, got)) {
            ++passed_;
        } else {
            ++failed_;
            report("expected " + expected + ", got " + got);
        }
    }

    // --- output -------------------------------------------------------------------------------------

    void clearlog(const Words& w) {
        checkArity(w, 0, 0, "clearlog");
        // Later `log`, `nolog` and `logcount` tests see only lines captured after this point.
        Log::clearCaptured();
    }

    void dump(const Words& w) {
        checkArity(w, 0, 1, "dump [SELECTOR]");
        out_ << formatDump(w.empty() ? dumpWorld() : dumpObject(requireSelector(w[0].text))) << std::endl;
    }

    // A tester switching an object on or off by hand, as the scene's designer could.
    void activate(const Words& w) {
        checkArity(w, 1, 1, "activate SELECTOR");
        resolveSelector(w[0].text).setActive(true);
    }
    void deactivate(const Words& w) {
        checkArity(w, 1, 1, "deactivate SELECTOR");
        resolveSelector(w[0].text).setActive(false);
    }

    void echo(const Words& w) {
        std::string text;
        for (const Word& word : w) text += (text.empty() ? "" : " ") + word.text;
        out_ << text << std::endl;
    }

    void screenshot(const Words& w) {
        checkArity(w, 1, 1, "screenshot FILE");
        if (!options_.windowed) {
            // Neither count changes, so a script with screenshots can still end with status 0 when
            // run without a window.
            report("note: screenshot " + w[0].text + " skipped: screenshots need a window (run without --headless)");
            return;
        }
        const Host::ScreenshotFn& hook = Host::screenshotHook();
        if (!hook) throw ScenarioError("screenshot " + w[0].text + ": this build has no renderer that can take screenshots");
        std::string error;
        if (!hook(w[0].text, error)) throw ScenarioError("screenshot " + w[0].text + " failed: " + error);
    }

    RunOptions options_;
    std::ostream& out_;
    const Script* script_ = nullptr;
    const ScriptLine* line_ = nullptr;
    size_t next_ = 0;
    Wait wait_;
    bool done_ = false;
    int result_ = 0;
    int64_t framesRun_ = 0;
    int passed_ = 0;
    int failed_ = 0;
};

int runParsed(bool parsed, const Script& script, const std::string& file, const std::string& error, int errorLine,
              const RunOptions& options) {
    Runner runner(options);
    if (!parsed) return runner.failParse(file, errorLine, error);
    // After a parse error the engine is left untouched; otherwise the reset comes before the first
    // line can read any state.
    Engine::resetForRun();
    return runner.run(script);
}

} // namespace

// The runner points at the script beside it; keeping both in one heap object means that address
// holds for as long as the run does.
struct ScenarioRun::State {
    explicit State(const RunOptions& options) : runner(options) {}
    Script script;
    Runner runner;
};

ScenarioRun::ScenarioRun(const std::string& path, const RunOptions& options) : state_(std::make_unique<State>(options)) {
    std::string error;
    int errorLine = 0;
    if (!loadScript(path, state_->script, error, errorLine)) {
        // Ends the runner at once: step then returns false on its first call and result gives 2.
        state_->runner.failParse(path, errorLine, error);
        return;
    }
    Engine::resetForRun();
    state_->runner.begin(state_->script);
}

// Defined here because unique_ptr needs the complete State to delete it.
ScenarioRun::~ScenarioRun() = default;

bool ScenarioRun::step() {
    const int64_t before = state_->runner.framesRun();
    // One advance may execute only lines that need no frame, so it repeats until the frame total
    // changes. The step that runs the last frame normally returns true, and the next one reports
    // the end.
    while (state_->runner.framesRun() == before)
        if (!state_->runner.advance()) return false;
    return true;
}

// Reads 0 until the run has ended, so it means success only after step has returned false.
int ScenarioRun::result() const { return state_->runner.result(); }

int runScenarioFile(const std::string& path, const RunOptions& options) {
    Script script;
    std::string error;
    int errorLine = 0;
    const bool ok = loadScript(path, script, error, errorLine);
    return runParsed(ok, script, path, error, errorLine, options);
}

int runScenarioText(const std::string& text, const std::string& file, const RunOptions& options) {
    Script script;
    std::string error;
    int errorLine = 0;
    const bool ok = parseScript(text, file, script, error, errorLine);
    return runParsed(ok, script, file, error, errorLine, options);
}

} // namespace ll::scenario
