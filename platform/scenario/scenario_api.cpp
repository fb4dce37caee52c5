#include "platform/scenario/scenario_api.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace ll::scenario {
namespace {

std::map<std::string, CommandFn>& commands() {
    static std::map<std::string, CommandFn> m;
    return m;
}
std::map<std::string, ExpectFn>& expectations() {
    static std::map<std::string, ExpectFn> m;
    return m;
}

} // namespace

void registerCommand(const std::string& name, CommandFn fn) { commands()[name] = std::move(fn); }
void registerExpectation(const std::string& name, ExpectFn fn) { expectations()[name] = std::move(fn); }

const CommandFn* findCommand(const std::string& name) {
    auto it = commands().find(name);
    return it == commands().end() ? nullptr : &it->second;
}

const ExpectFn* findExpectation(const std::string& name) {
    auto it = expectations().find(name);
    return it == expectations().end() ? nullptr : &it->second;
}

SceneObject resolveSelector(const std::string& sel) {
    World& w = World::instance();
    if (sel.empty()) throw ScenarioError("empty selector");
    if (sel[0] == '/') {
        SceneObject o = w.findPath(sel);
        if (!o) throw ScenarioError("no object at " + sel);
        return o;
    }
    if (sel[0] == '#') {
        SceneObject o = w.findWithTag(sel.substr(1));
        if (!o) throw ScenarioError("no active object tagged " + sel.substr(1));
        return o;
    }
    // Type, Type.field, Type.field[i]
    const size_t dot = sel.find('.');
    const std::string typeName = sel.substr(0, dot);
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type) throw ScenarioError("unknown component type " + typeName);
    Component* c = w.findComponent(*type, true);
    if (dot == std::string::npos) {
        if (!c) throw ScenarioError("no live " + typeName);
        return c->object();
    }
    std::string fieldName = sel.substr(dot + 1);
    int index = -1;
    const size_t br = fieldName.find('[');
    if (br != std::string::npos) {
        const size_t close = fieldName.find(']', br);
        if (close == std::string::npos) throw ScenarioError("bad selector " + sel);
        index = std::atoi(fieldName.substr(br + 1, close - br - 1).c_str());
        fieldName = fieldName.substr(0, br);
    }
    const FieldInfo* f = type->field(fieldName);
    if (!f) throw ScenarioError(typeName + " has no field " + fieldName);
    if (!c && !f->isStatic) throw ScenarioError("no live " + typeName);
    if (!f->objectAt) throw ScenarioError(typeName + "." + fieldName + " does not refer to an object");
    SceneObject o = f->objectAt(c, index < 0 ? 0 : index);
    if (!o) throw ScenarioError(sel + " refers to no object");
    return o;
}

double parseNumber(const std::string& word) {
    char* end = nullptr;
    const double d = std::strtod(word.c_str(), &end);
    if (word.empty() || !end || *end != '\0' || !std::isfinite(d)) throw ScenarioError("bad number '" + word + "'");
    return d;
}

float parseFloat(const std::string& word) {
    const double d = parseNumber(word);
    float f = 0.0f;
    if (!doubleToFloat(d, f)) throw ScenarioError("bad number '" + word + "': beyond the range of a float");
    return f;
}

double parseTolerance(const Args& args, size_t index, double fallback) {
    if (index >= args.size()) return fallback;
    const std::string& w = args[index];
    if (w.empty() || w[0] != '~') throw ScenarioError("expected a tolerance like ~0.01, got '" + w + "'");
    return parseNumber(w.substr(1));
}

} // namespace ll::scenario
