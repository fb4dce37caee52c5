/*
 * Decides whether a condition written in a scenario holds right now, and words the outcome for a
 * failure report. evaluateExpectation takes the form name off the front, asks the registry first
 * and its own table second, and calls the function it finds with the remaining words. The forms
 * here check their word count, read live engine state without changing it, and fill `expected` and
 * `got` even when the condition holds. No outcome is remembered, so `until` can put the same
 * condition again after each frame. Counting and printing are left to the caller.
 */
#include "platform/scenario/scenario_expectations.h"

#include <map>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/scenario/scenario_support.h"
#include "platform/time/time.h"

namespace ll::scenario {
namespace {

// A log pattern: ~"TEXT" (or ~word) matches a substring, anything else the exact line.
struct Pattern {
    std::string text;
    bool substring = false;
    // An empty text with `substring` set, as a bare ~ gives, is found at position 0 of every line
    // and so matches them all.
    bool matches(const std::string& line) const { return substring ? line.find(text) != std::string::npos : line == text; }
    std::string show() const { return (substring ? "~" : "") + quote(text); }
};
// Only a tilde outside the quotes asks for a substring: ~"disk" yields the text disk with
// `substring` true, while "~disk" looks for a line that is exactly ~disk, tilde included.
Pattern pattern(const Word& w) {
    if (!w.quoted && !w.text.empty() && w.text[0] == '~') return {w.text.substr(1), true};
    return {w.text, false};
}

int countLog(const Pattern& p, bool errorsOnly) {
    int n = 0;
    for (const LogLine& l : Log::captured())
        if ((!errorsOnly || l.level == LogLevel::Error) && p.matches(l.text)) ++n;
    return n;
}

// Serves four forms: `hierarchy` chooses which flag is read and `wantOn` which state passes. An
// object whose activeSelf() is true and activeInHierarchy() false therefore satisfies both
// `active` and `hidden`. requireSelector throws NoMatch for an absent object, so even `hidden` and
// `inactive` need one that exists.
bool objectFlag(const Words& w, std::string& expected, std::string& got, bool wantOn, bool hierarchy) {
    expectArity(w, 1, 1, hierarchy ? (wantOn ? "shown SELECTOR" : "hidden SELECTOR") : (wantOn ? "active SELECTOR" : "inactive SELECTOR"));
    SceneObject o = requireSelector(w[0].text);
    const bool on = hierarchy ? o.activeInHierarchy() : o.activeSelf();
    const char* yes = hierarchy ? "shown" : "active";
    const char* no = hierarchy ? "hidden" : "inactive";
    expected = o.path() + " " + (wantOn ? yes : no);
    got = on ? yes : no;
    return on == wantOn;
}

// The type of the value read, together with the quotes on the wanted word, picks the comparison:
// bare word against number, bare word against bool, or text against text. For a member holding 3,
// a bare 3.0 is compared as a number and matches, whereas "3.0" must equal the printed form.
bool valueForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 2, 3, "value Type.member VALUE [~TOL]");
    const Member m = requireMember(w[0].text);
    if (!m.field->get) throw ScenarioError(m.name + " cannot be read");
    const Value actual = m.field->get(m.component);
    got = valueToString(actual);
    const Word& want = w[1];
    double gotNum = 0;
    const bool actualIsNumber = std::holds_alternative<int64_t>(actual) || std::holds_alternative<double>(actual);
    if (!want.quoted && actualIsNumber) {
        const double wantNum = parseNumber(want.text);
        const double tol = expectedTolerance(w, 2, wantNum);
        valueToDouble(actual, gotNum);
        expected = m.name + " " + want.text + (w.size() > 2 ? " " + w[2].text : "");
        return within(gotNum, wantNum, tol);
    }
    // Reached with a tolerance when the member is no number or the wanted word is quoted; refusing
    // it here keeps `~TOL` from being silently ignored.
    if (w.size() > 2) throw ScenarioError(m.name + " is not a number; a tolerance does not apply");
    if (std::holds_alternative<bool>(actual) && !want.quoted) {
        const bool wantBool = parseBool(want.text);
        expected = m.name + " " + want.text;
        return std::get<bool>(actual) == wantBool;
    }
    expected = m.name + " " + quote(want.text);
    // From here `got` carries quotes for the report, so the comparison below converts the value
    // afresh.
    got = quote(got);
    return valueToString(actual) == want.text;
}

bool logForm(const Words& w, std::string& expected, std::string& got, bool errorsOnly) {
    expectArity(w, 1, 1, errorsOnly ? "logerror \"TEXT\"" : "log \"TEXT\"");
    const Pattern p = pattern(w[0]);
    const int n = countLog(p, errorsOnly);
    expected = std::string(errorsOnly ? "an error line " : "a log line ") + p.show();
    got = "none among " + std::to_string(Log::captured().size()) + " lines";
    return n > 0;
}

bool noLogForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 1, 1, "nolog \"TEXT\"");
    const Pattern p = pattern(w[0]);
    const int n = countLog(p, false);
    expected = "no log line " + p.show();
    got = std::to_string(n) + (n == 1 ? " line" : " lines");
    return n == 0;
}

// Wants the exact number, so three matching lines fail a count of 2.
bool logCountForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 2, 2, "logcount \"TEXT\" N");
    const Pattern p = pattern(w[0]);
    const int64_t want = parseInteger(w[1].text, 0, INT32_MAX);
    const int n = countLog(p, false);
    expected = std::to_string(want) + " log lines " + p.show();
    got = std::to_string(n);
    return n == want;
}

bool countForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 2, 2, "count Type N");
    const TypeInfo& t = requireType(w[0].text);
    const int64_t want = parseInteger(w[1].text, 0, INT32_MAX);
    const size_t n = World::instance().findComponents(t, true).size();
    expected = std::to_string(want) + " " + t.name;
    got = std::to_string(n);
    return static_cast<int64_t>(n) == want;
}

bool sceneForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 1, 1, "scene NAME");
    const std::string name = SceneManager::activeSceneName();
    const SceneRecord* r = World::instance().currentScene();
    // A record with a negative build index and no file does not count as a loaded scene, whatever
    // its name.
    const bool loaded = r && (r->buildIndex >= 0 || !r->file.empty());
    expected = "scene " + quote(w[0].text);
    got = loaded ? quote(name) : "no scene loaded";
    return loaded && name == w[0].text;
}

bool urlForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 1, 1, "url \"TEXT\"");
    const Pattern p = pattern(w[0]);
    const auto& urls = Host::openedURLs();
    expected = "a request to open " + p.show();
    if (urls.empty()) got = "no address opened";
    else {
        got = "";
        for (const auto& u : urls) got += (got.empty() ? "" : ", ") + quote(u);
    }
    for (const auto& u : urls)
        if (p.matches(u)) return true;
    return false;
}

bool quitForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 0, 0, "quit");
    expected = "a request to quit";
    got = Host::quitRequested() ? "a request to quit" : "no request to quit";
    return Host::quitRequested();
}

// Absence is the success here, hence trySelector, which returns an empty handle where
// requireSelector would throw. A selector that never matched anything also passes, while a
// malformed one still throws.
bool destroyedForm(const Words& w, std::string& expected, std::string& got) {
    expectArity(w, 1, 1, "destroyed SELECTOR");
    SceneObject o = trySelector(w[0].text);
    expected = w[0].text + " destroyed";
    got = o ? o.path() + " still exists" : "destroyed";
    return !o;
}

const std::map<std::string, WordExpectFn>& forms() {
    static const std::map<std::string, WordExpectFn> m = {
        {"active", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, true, false); }},
        {"inactive", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, false, false); }},
        {"shown", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, true, true); }},
        {"hidden", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, false, true); }},
        {"destroyed", destroyedForm},
        {"value", valueForm},
        {"timescale", [](const Words& w, std::string& e, std::string& g) { return expectNumber(w, e, g, "timescale", Time::timeScale()); }},
        {"count", countForm},
        {"scene", sceneForm},
        {"log", [](const Words& w, std::string& e, std::string& g) { return logForm(w, e, g, false); }},
        {"logerror", [](const Words& w, std::string& e, std::string& g) { return logForm(w, e, g, true); }},
        {"nolog", noLogForm},
        {"logcount", logCountForm},
        {"url", urlForm},
        {"quit", quitForm},
    };
    return m;
}

} // namespace

// `until` asks this before it starts waiting, so a misspelt form ends the run at once.
bool isExpectationForm(const std::string& name) { return findWordExpectation(name) || forms().count(name); }

bool evaluateExpectation(const std::vector<Word>& words, std::string& expected, std::string& got) {
    if (words.empty()) throw ScenarioError("expect what? (e.g. expect active /Canvas)");
    const std::string& form = words[0].text;
    const Words args(words.begin() + 1, words.end());
    // A subsystem's form (or one that takes over a form of the runner's) is looked up first.
    if (const WordExpectFn* fn = findWordExpectation(form)) return (*fn)(args, expected, got);
    auto it = forms().find(form);
    if (it == forms().end()) throw ScenarioError("unknown expectation '" + form + "'");
    return it->second(args, expected, got);
}

} // namespace ll::scenario
