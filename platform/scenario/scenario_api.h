#pragma once
// Extension points of the scenario runner: subsystems add their own commands and expectation
// forms here (ads, physics, vehicles), so that the runner itself stays independent of them.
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

using Args = std::vector<std::string>;   // the words after the command name, quotes removed

// Runs a command; throw ScenarioError when it cannot run.
using CommandFn = std::function<void(const Args& args)>;
// Tests an expectation form; returns whether it holds and fills `expected` and `got` with what a
// failure report prints ("expected WHAT, got WHAT"). Throw ScenarioError when it cannot be tested.
using ExpectFn = std::function<bool(const Args& args, std::string& expected, std::string& got)>;

void registerCommand(const std::string& name, CommandFn fn);
void registerExpectation(const std::string& name, ExpectFn fn);

const CommandFn* findCommand(const std::string& name);
const ExpectFn* findExpectation(const std::string& name);

// Selector resolution shared by every command: "/Path/To/Obj", "Type", "Type.field",
// "Type.field[i]", "#Tag". Throws ScenarioError when nothing matches.
SceneObject resolveSelector(const std::string& selector);
// Number parsing that throws ScenarioError naming the word.
double parseNumber(const std::string& word);
// The same for a number that becomes a float: one beyond a float's range is refused too.
float parseFloat(const std::string& word);
// Parses an optional "~TOL" word at args[index]; returns `fallback` when absent.
double parseTolerance(const Args& args, size_t index, double fallback);

} // namespace ll::scenario
