#pragma once
// The expectation forms of the scenario language that belong to the run itself (objects' flags,
// values through reflection, time, scenes, the log, the host's requests) and the dispatch of
// `expect`: forms registered by subsystems through scenario_api.h are looked up first.
#include <string>
#include <vector>

#include "platform/scenario/scenario_script.h"

namespace ll::scenario {

// Tests the expectation written by `words` (the words after "expect"); fills `expected` and
// `got` for the failure report. Throws ScenarioError when it cannot be tested (unknown form,
// malformed arguments, no object where one is needed).
bool evaluateExpectation(const std::vector<Word>& words, std::string& expected, std::string& got);

// Whether the runner or a subsystem knows the form.
bool isExpectationForm(const std::string& name);

} // namespace ll::scenario
