/*
 * Turns the words of a scenario line into objects, components, members and values, throwing
 * ScenarioError with a readable message when a word is wrong. Selectors pass checkWellFormed
 * before the shared resolver sees them, which separates an error that waiting cannot cure from one
 * that only says nothing matches yet. The second kind becomes an empty handle in trySelector and a
 * NoMatch in requireSelector. requireMember also throws NoMatch when an instance member has no
 * live component to read from.
 */
#include "platform/scenario/scenario_support.h"

#include <charconv>
#include <cstring>

#include "platform/core/world.h"

namespace ll::scenario {

bool isNoMatch(const ScenarioError& e) {
    if (dynamic_cast<const NoMatch*>(&e)) return true;
    // The shared resolver's wording for "nothing matches" (its other errors are malformed selectors).
    const std::string m = e.what();
    // rfind(text, 0) == 0 is a starts-with test. The match is on literal message text, so
    // rewording one of these messages in the resolver would turn "not there yet" into a hard
    // error.
    return m.rfind("no object at ", 0) == 0 || m.rfind("no active object tagged ", 0) == 0 ||
           m.rfind("no live ", 0) == 0 || m.find(" refers to no object") != std::string::npos;
}

namespace {

// Throws for a selector that can never match: the resolver's structural errors, checked first.
void checkWellFormed(const std::string& sel) {
    if (sel.empty()) throw ScenarioError("empty selector");
    if (sel[0] == '/') {
        if (sel.size() == 1) throw ScenarioError("selector '/' names no object");
        return;
    }
    if (sel[0] == '#') {
        if (sel.size() == 1) throw ScenarioError("selector '#' names no tag");
        return;
    }
    const size_t dot = sel.find('.');
    const std::string typeName = sel.substr(0, dot);
    const TypeInfo& type = requireType(typeName);
    if (dot == std::string::npos) return;
    std::string fieldName = sel.substr(dot + 1);
    const size_t br = fieldName.find('[');
    if (br != std::string::npos) {
        const size_t close = fieldName.find(']', br);
        // For "wheels[2]", br is 6, close is 8 and digits is "2". The bracket must be the last
        // character, so "wheels[2]x" is refused, as are "wheels[]" and "wheels[-1]". Whether the
        // index lies within the list is not checked here.
        const std::string digits = close == std::string::npos ? "" : fieldName.substr(br + 1, close - br - 1);
        if (close == std::string::npos || close + 1 != fieldName.size() || digits.empty() ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            throw ScenarioError("bad selector " + sel + ": expected Type.field[INDEX]");
        fieldName = fieldName.substr(0, br);
    }
    const FieldInfo* f = type.field(fieldName);
    if (!f) throw ScenarioError(typeName + " has no field " + fieldName);
    // Every field can answer objectAt; plain values never hold an object.
    static const char* const kPlain[] = {"int", "float", "bool", "string", "enum", "vec2", "vec3", "vec4"};
    bool refers = true;
    for (const char* k : kPlain)
        if (f->kind == k) refers = false;
    if (!f->objectAt || !refers) throw ScenarioError(typeName + "." + fieldName + " does not refer to an object");
}

} // namespace

SceneObject trySelector(const std::string& sel) {
    checkWellFormed(sel);
    try {
        return resolveSelector(sel);
    } catch (const ScenarioError& e) {
        if (isNoMatch(e)) return {};
        throw;
    }
}

SceneObject requireSelector(const std::string& sel) {
    checkWellFormed(sel);
    try {
        return resolveSelector(sel);
    } catch (const ScenarioError& e) {
        if (isNoMatch(e)) throw NoMatch(std::string("selector ") + sel + " matches nothing: " + e.what());
        throw;
    }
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
    // Refuses "Type", ".member" and "Type.". Only the first dot splits, so "A.b.c" asks type A for
    // a member named "b.c".
    if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size())
        throw ScenarioError("expected Type.member, got '" + dotted + "'");
    Member m;
    m.name = dotted;
    m.type = &requireType(dotted.substr(0, dot));
    const std::string member = dotted.substr(dot + 1);
    m.field = m.type->field(member);
    if (!m.field) throw ScenarioError(m.type->name + " has no field or value " + member);
    // A static field leaves m.component null, so callers must test field->isStatic or the pointer
    // before using it. A missing component is a NoMatch because one may still appear.
    if (!m.field->isStatic) {
        m.component = firstLive(*m.type);
        if (!m.component) throw NoMatch("no live " + m.type->name + " for " + dotted);
    }
    return m;
}

int64_t parseInteger(const std::string& word, int64_t min, int64_t max) {
    int64_t v = 0;
    const char* b = word.data();
    const char* e = b + word.size();
    // from_chars takes a leading '-' but not a '+', so the plus sign is stepped over here.
    if (!word.empty() && word[0] == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // p must reach the end of the word, so "12x" and "1.5" are refused. A number too large for
    // int64_t fails through ec and is reported as bad, not as out of range.
    if (word.empty() || ec != std::errc() || p != e) throw ScenarioError("bad number '" + word + "': expected an integer");
    if (v < min || v > max)
        throw ScenarioError("number " + word + " out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
    return v;
}

bool parseBool(const std::string& word) {
    if (word == "true") return true;
    if (word == "false") return false;
    throw ScenarioError("expected true or false, got '" + word + "'");
}

Value wordValue(const Word& w) { return w.quoted ? Value(w.text) : parseValueWord(w.text); }

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escapes the same two characters that the script syntax does: say "hi" becomes "say
        // \"hi\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string number(double v) { return valueToString(Value(v)); }

} // namespace ll::scenario
