/*
 * Holds the tables of scenario commands and expectations by name, and the helpers those functions
 * use to read their words. Registering a function in one form, plain strings or words with a
 * quoted flag, also stores a wrapper for the other, so lookups can hand out either. Selectors go
 * through resolveSelector, which throws when nothing is found; trySelector and requireSelector
 * check the spelling first, so that a mistyped selector is told apart from an object that is not
 * there. The number helpers throw ScenarioError on bad input instead of returning a default.
 */
#include "platform/scenario/scenario_api.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/scenario/scenario_support.h"

namespace ll::scenario {
namespace {

// Each word keeps both views of its function, so that it can be called either way.
struct Command {
    CommandFn plain;
    WordCommandFn words;
};
struct Expectation {
    ExpectFn plain;
    WordExpectFn words;
};

// The map is built on first use, so registering works even from another static object's
// constructor, whatever the initialisation order.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> m;
    return m;
}
std::map<std::string, Expectation>& expectations() {
    static std::map<std::string, Expectation> m;
    return m;
}

// The quoted flag is lost here, so a plain function cannot tell a quoted word from a bare one.
Args plainWords(const Words& words) {
    Args args;
    for (const Word& w : words) args.push_back(w.text);
    return args;
}
// Marks each word as unquoted, because plain strings carry no record of quotes.
Words bareWords(const Args& args) {
    Words words;
    for (const std::string& a : args) words.push_back({a, false});
    return words;
}

// Looks up without inserting, which operator[] would do. The pointer stays good while the map
// grows, since std::map does not move its nodes.
template <class Map>
auto* find(Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// A name registered again replaces both forms at once. The wrapper holds its own copy of fn, so
// the caller's may go away.
void registerCommand(const std::string& name, CommandFn fn) {
    commands()[name] = {fn, [fn](const Words& w) { fn(plainWords(w)); }};
}
void registerCommand(const std::string& name, WordCommandFn fn) {
    commands()[name] = {[fn](const Args& a) { fn(bareWords(a)); }, fn};
}
void registerExpectation(const std::string& name, ExpectFn fn) {
    expectations()[name] = {fn, [fn](const Words& w, std::string& e, std::string& g) { return fn(plainWords(w), e, g); }};
}
void registerExpectation(const std::string& name, WordExpectFn fn) {
    expectations()[name] = {[fn](const Args& a, std::string& e, std::string& g) { return fn(bareWords(a), e, g); }, fn};
}

const CommandFn* findCommand(const std::string& name) {
    const Command* c = find(commands(), name);
    return c ? &c->plain : nullptr;
}
const ExpectFn* findExpectation(const std::string& name) {
    const Expectation* e = find(expectations(), name);
    return e ? &e->plain : nullptr;
}
const WordCommandFn* findWordCommand(const std::string& name) {
    const Command* c = find(commands(), name);
    return c ? &c->words : nullptr;
}
const WordExpectFn* findWordExpectation(const std::string& name) {
    const Expectation* e = find(expectations(), name);
    return e ? &e->words : nullptr;
}

// Turns a selector into one object or throws; it does not return a null object. The first
// character picks the form: '/' for a path, '#' for a tag, anything else for a component type with
// an optional field.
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
    // Stays -1 without brackets and is then read as element 0. For Type.field[2] the name is cut
    // to "field" and the index is 2.
    int index = -1;
    const size_t br = fieldName.find('[');
    if (br != std::string::npos) {
        const size_t close = fieldName.find(']', br);
        if (close == std::string::npos) throw ScenarioError("bad selector " + sel);
        index = std::atoi(fieldName.substr(br + 1, close - br - 1).c_str());
        fieldName = fieldName.substr(0, br);
    }
    // The field is looked up before the component is required, so a misspelled name is reported as
    // such even when no component is live.
    const FieldInfo* f = type->field(fieldName);
    if (!f) throw ScenarioError(typeName + " has no field " + fieldName);
    // A static field needs no component; objectAt is then called with a null one.
    if (!c && !f->isStatic) throw ScenarioError("no live " + typeName);
    if (!f->objectAt) throw ScenarioError(typeName + "." + fieldName + " does not refer to an object");
    SceneObject o = f->objectAt(c, index < 0 ? 0 : index);
    if (!o) throw ScenarioError(sel + " refers to no object");
    return o;
}

namespace {

// Throws for a selector that can never match: the resolver's structural errors, checked first.
void checkWellFormed(const std::string& sel) {
    // A lone '/' or '#' is refused here, before any search of the world.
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
        const std::string digits = close == std::string::npos ? "" : fieldName.substr(br + 1, close - br - 1);
        // Stricter than the resolver, whose atoi would read letters as 0: the index must be plain
        // digits and nothing may follow the bracket.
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

// Gives an empty object for a well-formed selector that matches nothing at the moment. Other
// errors pass on unchanged, as the bare throw keeps the original exception.
SceneObject trySelector(const std::string& sel) {
    checkWellFormed(sel);
    try {
        return resolveSelector(sel);
    } catch (const ScenarioError& e) {
        if (isNoMatch(e)) return {};
        throw;
    }
}

// Like trySelector, but a miss becomes NoMatch, carrying both the selector and the resolver's
// reason.
SceneObject requireSelector(const std::string& sel) {
    checkWellFormed(sel);
    try {
        return resolveSelector(sel);
    } catch (const ScenarioError& e) {
        if (isNoMatch(e)) throw NoMatch(std::string("selector ") + sel + " matches nothing: " + e.what());
        throw;
    }
}

double parseNumber(const std::string& word) {
    char* end = nullptr;
    const double d = std::strtod(word.c_str(), &end);
    // The end pointer must reach the terminator, so "12px" fails. The empty word needs its own
    // test, since strtod would yield 0 with nothing left over, and the finite test refuses "inf",
    // "nan" and overflow such as 1e999.
    if (word.empty() || !end || *end != '\0' || !std::isfinite(d)) throw ScenarioError("bad number '" + word + "'");
    return d;
}

float parseFloat(const std::string& word) {
    const double d = parseNumber(word);
    float f = 0.0f;
    // A word like 1e39 is a fine double but lies beyond the largest float, about 3.4e38.
    if (!doubleToFloat(d, f)) throw ScenarioError("bad number '" + word + "': beyond the range of a float");
    return f;
}

int64_t parseInteger(const std::string& word, int64_t min, int64_t max) {
    int64_t v = 0;
    const char* b = word.data();
    const char* e = b + word.size();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (!word.empty() && word[0] == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // Parsing must use up the whole word, so "12.5" stops at the point and fails. A value too big
    // for 64 bits ends here too, through ec, not in the range test below.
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

double parseTolerance(const Args& args, size_t index, double fallback) {
    if (index >= args.size()) return fallback;
    const std::string& w = args[index];
    if (w.empty() || w[0] != '~') throw ScenarioError("expected a tolerance like ~0.01, got '" + w + "'");
    return parseNumber(w.substr(1));
}

void checkArity(const Words& args, size_t min, size_t max, const std::string& usage) {
    if (args.size() < min || args.size() > max) throw ScenarioError("usage: " + usage);
}

void expectArity(const Words& args, size_t min, size_t max, const std::string& usage) {
    checkArity(args, min, max, "expect " + usage);
}

double expectedTolerance(const Words& args, size_t index, double expected) {
    // The default slack grows with the expected value: 2000 allows 0.02, while anything up to 1 in
    // size allows 0.00001.
    if (index >= args.size()) return 1e-5 * std::max(1.0, std::fabs(expected));
    const Word& w = args[index];
    // A quoted word is text even when it starts with '~', so it is refused as a tolerance.
    if (w.quoted || w.text.empty() || w.text[0] != '~')
        throw ScenarioError("expected a tolerance like ~0.01, got '" + w.text + "'");
    const double t = parseNumber(w.text.substr(1));
    if (t < 0) throw ScenarioError("a tolerance cannot be negative: '" + w.text + "'");
    return t;
}

// The bound is inclusive, so a tolerance of 0 demands equality. A NaN compares false and fails.
bool within(double got, double want, double tolerance) { return std::fabs(got - want) <= tolerance; }

// Compares actual with the first word: "50 ~0.5" against 50.3 passes, as 0.3 is within 0.5. Both
// report strings are filled before the comparison, and expected repeats the number as it was
// typed.
bool expectNumber(const Words& args, std::string& expected, std::string& got, const char* what, double actual) {
    expectArity(args, 1, 2, std::string(what) + " VALUE [~TOL]");
    const double want = parseNumber(args[0].text);
    expected = std::string(what) + " " + args[0].text;
    got = number(actual);
    return within(actual, want, expectedTolerance(args, 1, want));
}

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escaping the backslash as well as the quote keeps the two distinguishable in the result;
        // other characters, line breaks included, go through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string number(double v) { return valueToString(Value(v)); }

} // namespace ll::scenario
