/*
 * Resolves the words of a command to what they name: a registered type, one of its fields, a
 * component to act on, or a value. requireMember combines the type and component lookups. Failures
 * are thrown as ScenarioError, and isNoMatch picks out those where nothing matched.
 */
#include "platform/scenario/scenario_support.h"

#include "platform/core/world.h"

namespace ll::scenario {

bool isNoMatch(const ScenarioError& e) {
    if (dynamic_cast<const NoMatch*>(&e)) return true;
    // The shared resolver's wording for "nothing matches" (its other errors are malformed selectors).
    const std::string m = e.what();
    // These texts must stay in step with the resolver's messages, or a missing object would count
    // as an ordinary error.
    return m.rfind("no object at ", 0) == 0 || m.rfind("no active object tagged ", 0) == 0 ||
           m.rfind("no live ", 0) == 0 || m.find(" refers to no object") != std::string::npos;
}

Component* firstLive(const TypeInfo& type) {
    World& w = World::instance();
    if (Component* c = w.findComponent(type, false)) return c;
    return w.findComponent(type, true);
}

const TypeInfo& requireType(const std::string& name) {
    const TypeInfo* t = TypeRegistry::instance().find(name);
    if (!t) throw ScenarioError("unknown component type " + name);
    return *t;
}

Member requireMember(const std::string& dotted) {
    const size_t dot = dotted.find('.');
    // The first dot splits, so A.b.c means member b.c of type A.
    if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size())
        throw ScenarioError("expected Type.member, got '" + dotted + "'");
    Member m;
    m.name = dotted;
    m.type = &requireType(dotted.substr(0, dot));
    const std::string member = dotted.substr(dot + 1);
    m.field = m.type->field(member);
    if (!m.field) throw ScenarioError(m.type->name + " has no field or value " + member);
    // A static field resolves even when no component exists.
    if (!m.field->isStatic) {
        m.component = firstLive(*m.type);
        if (!m.component) throw NoMatch("no live " + m.type->name + " for " + dotted);
    }
    return m;
}

Value wordValue(const Word& w) { return w.quoted ? Value(w.text) : parseValueWord(w.text); }

} // namespace ll::scenario
