#pragma once
// Helpers shared by the scenario runner's commands, expectations and dumps.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scenario/scenario_api.h"
#include "platform/scenario/scenario_script.h"

namespace ll::scenario {

// A selector that is well formed but matches nothing (yet): an `until` keeps waiting on it.
struct NoMatch : ScenarioError {
    using ScenarioError::ScenarioError;
};
// Whether an error only says that nothing matched (also for errors of the shared resolver).
bool isNoMatch(const ScenarioError& e);

// The object a selector designates, or an empty handle when it matches nothing. A malformed
// selector (unknown type or field, bad index) throws ScenarioError.
SceneObject trySelector(const std::string& selector);
// The same, throwing NoMatch when nothing matches.
SceneObject requireSelector(const std::string& selector);

// The component a command acts on: the first enabled one on an active object, otherwise the
// first live one, otherwise null.
Component* firstLive(const TypeInfo& type);
const TypeInfo& requireType(const std::string& name);

// "Type.member" split and looked up; `component` is null for a process-wide value. Throws when
// the type or member is unknown, or no component exists for an instance member.
struct Member {
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
    Component* component = nullptr;
    std::string name;   // "Type.member"
};
Member requireMember(const std::string& dotted);

// Strict integer words (no fraction, within range); throw naming the word.
int64_t parseInteger(const std::string& word, int64_t min, int64_t max);
bool parseBool(const std::string& word);
// A word as a value: quoted words are texts, others true/false, integers, numbers or texts.
Value wordValue(const Word& w);

// "TEXT" with quotes and escapes, as messages show texts.
std::string quote(const std::string& text);
// A number as messages show it.
std::string number(double v);

} // namespace ll::scenario
