#pragma once
// Extension points of the scenario runner. The rule for where a command or expectation form
// lives: beside the subsystem whose state it reads or changes (`<subsystem>_scenario.cpp`,
// registered by that subsystem's register function from the engine's start), while the runner
// keeps only what steers the run itself (scenes, frames and waits, reflection's call/set/value,
// objects' flags, the log, the host's requests and the run's own output).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace ll::scenario {

// A command that cannot run (bad selector, bad number): ends the run with exit status 2.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A selector that is well formed but matches nothing (yet): an `until` keeps waiting on it.
struct NoMatch : ScenarioError {
    using ScenarioError::ScenarioError;
};

// One word of a scenario line.
struct Word {
    std::string text;      // quotes removed, escapes resolved
    bool quoted = false;   // the word began with a quote: a text, never a number or a ~pattern
};
using Words = std::vector<Word>;
using Args = std::vector<std::string>;   // the words after the command name, quotes removed

// Runs a command; throw ScenarioError when it cannot run.
using CommandFn = std::function<void(const Args& args)>;
// Tests an expectation form; returns whether it holds and fills `expected` and `got` with what a
// failure report prints ("expected WHAT, got WHAT"). Throw ScenarioError when it cannot be tested.
using ExpectFn = std::function<bool(const Args& args, std::string& expected, std::string& got)>;
// The same for forms that tell a quoted word from a bare one (`"absent"` is a text, `absent` is
// not; a quoted `"~0.1"` is no tolerance): they get the words after the name with their quotes.
using WordCommandFn = std::function<void(const Words& args)>;
using WordExpectFn = std::function<bool(const Words& args, std::string& expected, std::string& got)>;

// A later registration under the same name replaces the earlier one.
void registerCommand(const std::string& name, CommandFn fn);
void registerCommand(const std::string& name, WordCommandFn fn);
void registerExpectation(const std::string& name, ExpectFn fn);
void registerExpectation(const std::string& name, WordExpectFn fn);

// Registered commands and forms, whichever way they were registered (null when unknown). The
// Args view sees every word as unquoted.
const CommandFn* findCommand(const std::string& name);
const ExpectFn* findExpectation(const std::string& name);
const WordCommandFn* findWordCommand(const std::string& name);
const WordExpectFn* findWordExpectation(const std::string& name);

// Selector resolution shared by every command: "/Path/To/Obj", "Type", "Type.field",
// "Type.field[i]", "#Tag". Throws ScenarioError when nothing matches.
SceneObject resolveSelector(const std::string& selector);
// The object a selector designates, or an empty handle when it matches nothing. A malformed
// selector (unknown type or field, bad index) throws ScenarioError.
SceneObject trySelector(const std::string& selector);
// The same, throwing NoMatch when nothing matches.
SceneObject requireSelector(const std::string& selector);
// The component of type T on the object `selector` designated; throws naming both when absent.
template <class T>
T* requireComponent(SceneObject o, const std::string& selector, const char* typeName) {
    T* c = o.getComponent<T>();
    if (!c) throw ScenarioError(selector + " (" + o.path() + ") has no " + typeName);
    return c;
}

// Number parsing that throws ScenarioError naming the word.
double parseNumber(const std::string& word);
// The same for a number that becomes a float: one beyond a float's range is refused too.
float parseFloat(const std::string& word);
// Strict integer words (no fraction, within range); throw naming the word.
int64_t parseInteger(const std::string& word, int64_t min, int64_t max);
bool parseBool(const std::string& word);
// Parses an optional "~TOL" word at args[index]; returns `fallback` when absent.
double parseTolerance(const Args& args, size_t index, double fallback);

// Throws "usage: USAGE" unless the command got between `min` and `max` words.
void checkArity(const Words& args, size_t min, size_t max, const std::string& usage);
// The same for an expectation form: "usage: expect USAGE".
void expectArity(const Words& args, size_t min, size_t max, const std::string& usage);
// The tolerance of an expectation: an unquoted "~TOL" at args[index], never negative; absent, a
// float read back as a double still matches its decimal text.
double expectedTolerance(const Words& args, size_t index, double expected);
bool within(double got, double want, double tolerance);
// `expect WHAT VALUE [~TOL]` against a number the subsystem reads.
bool expectNumber(const Words& args, std::string& expected, std::string& got, const char* what, double actual);

// "TEXT" with quotes and escapes, as messages show texts.
std::string quote(const std::string& text);
// A number as messages show it.
std::string number(double v);

} // namespace ll::scenario
