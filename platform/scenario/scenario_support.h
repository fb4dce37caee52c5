#pragma once
// Helpers of the scenario runner's own commands and expectations (reflection's types and
// members, words as values); what subsystems share with it is in scenario_api.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scenario/scenario_api.h"
#include "platform/scenario/scenario_script.h"

namespace ll::scenario {

// Whether an error only says that nothing matched (also for errors of the shared resolver).
bool isNoMatch(const ScenarioError& e);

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

// A word as a value: quoted words are texts, others true/false, integers, numbers or texts.
Value wordValue(const Word& w);

} // namespace ll::scenario
