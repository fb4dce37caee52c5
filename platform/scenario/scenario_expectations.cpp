/*
 * Evaluates the conditions a scenario can expect, from object flags and component values to the
 * store, the log and host requests. evaluateExpectation() picks a form by the first word, trying
 * registered forms before the built-in table. A built-in form checks its word count, resolves its
 * selector or member, fills the expected and got texts for the report and returns whether the
 * condition holds. A false result means the condition does not hold, while a condition that cannot
 * be tested throws ScenarioError.
 */
#include "platform/scenario/scenario_expectations.h"

#include <climits>
#include <cmath>
#include <functional>
#include <map>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/render/quality.h"
#include "platform/scenario/scenario_support.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"

namespace ll::scenario {
namespace {

using Words = std::vector<Word>;
using Form = std::function<bool(const Words&, std::string&, std::string&)>;

// Default tolerance for numbers: a float field read back as a double matches its decimal text.
double defaultTolerance(double expected) { return 1e-5 * std::max(1.0, std::fabs(expected)); }

// The counts include the form's own name at w[0], so "value Type.member VALUE [~TOL]" is 3 to 4
// words.
void arity(const Words& w, size_t min, size_t max, const char* usage) {
    if (w.size() < min || w.size() > max) throw ScenarioError(std::string("usage: expect ") + usage);
}

// Optional "~TOL" at index i.
double tolerance(const Words& w, size_t i, double expected) {
    // The default grows with the expected number: 0.5 allows 0.00001, while 250 allows 0.0025.
    if (i >= w.size()) return defaultTolerance(expected);
    if (w[i].quoted || w[i].text.empty() || w[i].text[0] != '~')
        throw ScenarioError("expected a tolerance like ~0.01, got '" + w[i].text + "'");
    const double t = parseNumber(w[i].text.substr(1));
    // With a negative tolerance near() could never hold, so it is refused as a mistake in the
    // scenario.
    if (t < 0) throw ScenarioError("a tolerance cannot be negative: '" + w[i].text + "'");
    return t;
}

// The limit itself still counts as near. A NaN reading fails, since comparisons with NaN are
// false.
bool near(double got, double want, double tol) { return std::fabs(got - want) <= tol; }

template <class T>
T* requireComponent(SceneObject o, const std::string& sel, const char* what) {
    // A missing component is an error and not a failed expectation, so a selector aimed at the
    // wrong object cannot pass for a plain mismatch.
    T* c = o.getComponent<T>();
    if (!c) throw ScenarioError(sel + " (" + o.path() + ") has no " + what);
    return c;
}

// A log pattern: ~"TEXT" (or ~word) matches a substring, anything else the exact line.
struct Pattern {
    std::string text;
    bool substring = false;
    bool matches(const std::string& line) const { return substring ? line.find(text) != std::string::npos : line == text; }
    std::string show() const { return (substring ? "~" : "") + quote(text); }
};
Pattern pattern(const Word& w) {
    // In a word marked as quoted the tilde is ordinary text and the line must match exactly. A
    // lone unquoted ~ leaves an empty substring, which every line contains.
    if (!w.quoted && !w.text.empty() && w.text[0] == '~') return {w.text.substr(1), true};
    return {w.text, false};
}

int countLog(const Pattern& p, bool errorsOnly) {
    int n = 0;
    for (const LogLine& l : Log::captured())
        if ((!errorsOnly || l.level == LogLevel::Error) && p.matches(l.text)) ++n;
    return n;
}

// The store's value under a key as a report shows it: 12, "text" or absent.
std::string storeShows(const std::string& key) {
    ProgressStore& s = ProgressStore::instance();
    if (!s.hasKey(key)) return "absent";
    // The sentinel is the fallback for a key that holds no text. Getting it back for a key that
    // exists means the value is to be shown as an integer. This relies on no stored text being
    // equal to the sentinel.
    const std::string sentinel("\x01\x02");
    const std::string t = s.getText(key, sentinel);
    if (t != sentinel) return "text " + quote(t);
    return std::to_string(s.getInt(key));
}
bool storeHoldsInt(const std::string& key, int32_t& out) {
    ProgressStore& s = ProgressStore::instance();
    // Reads twice with different fallbacks. When no integer is stored the two results differ; a
    // stored one comes back the same both times, even if it equals INT32_MIN or INT32_MAX. A
    // single fallback could not tell those cases apart.
    const int32_t a = s.getInt(key, INT32_MIN);
    const int32_t b = s.getInt(key, INT32_MAX);
    if (a != b) return false;
    out = a;
    return true;
}

// Serves four forms. "active" and "inactive" look at the object's own switch, "shown" and "hidden"
// at the whole chain of parents: an object switched on under a parent that is off satisfies both
// "active" and "hidden".
bool objectFlag(const Words& w, std::string& expected, std::string& got, bool wantOn, bool hierarchy) {
    arity(w, 2, 2, hierarchy ? (wantOn ? "shown SELECTOR" : "hidden SELECTOR") : (wantOn ? "active SELECTOR" : "inactive SELECTOR"));
    SceneObject o = requireSelector(w[1].text);
    const bool on = hierarchy ? o.activeInHierarchy() : o.activeSelf();
    const char* yes = hierarchy ? "shown" : "active";
    const char* no = hierarchy ? "hidden" : "inactive";
    expected = o.path() + " " + (wantOn ? yes : no);
    got = on ? yes : no;
    return on == wantOn;
}

// The type of the member and the quoting of the wanted word choose the comparison: numbers within
// a tolerance, booleans by value, anything else as exact text.
bool valueForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 4, "value Type.member VALUE [~TOL]");
    const Member m = requireMember(w[1].text);
    if (!m.field->get) throw ScenarioError(m.name + " cannot be read");
    const Value actual = m.field->get(m.component);
    got = valueToString(actual);
    const Word& want = w[2];
    double gotNum = 0;
    const bool actualIsNumber = std::holds_alternative<int64_t>(actual) || std::holds_alternative<double>(actual);
    // Quoting the wanted word forces the text comparison even for a number, so the member must
    // then print exactly as written.
    if (!want.quoted && actualIsNumber) {
        const double wantNum = parseNumber(want.text);
        const double tol = tolerance(w, 3, wantNum);
        valueToDouble(actual, gotNum);
        expected = m.name + " " + want.text + (w.size() > 3 ? " " + w[3].text : "");
        return near(gotNum, wantNum, tol);
    }
    // Refused and not ignored, because a tolerance has no effect on the comparisons below.
    if (w.size() > 3) throw ScenarioError(m.name + " is not a number; a tolerance does not apply");
    if (std::holds_alternative<bool>(actual) && !want.quoted) {
        const bool wantBool = parseBool(want.text);
        expected = m.name + " " + want.text;
        return std::get<bool>(actual) == wantBool;
    }
    expected = m.name + " " + quote(want.text);
    // The quotes are for the report. The comparison below therefore converts the value again
    // instead of using got.
    got = quote(got);
    return valueToString(actual) == want.text;
}

bool textForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "text SELECTOR \"TEXT\"");
    SceneObject o = requireSelector(w[1].text);
    TextLabel* label = o.getComponent<TextLabel>();
    // Falling back to a label below the object lets a scenario name a button and check its
    // caption.
    if (!label) label = o.getComponentInChildren<TextLabel>();
    if (!label) throw ScenarioError(w[1].text + " (" + o.path() + ") has no TextLabel");
    expected = o.path() + " to read " + quote(w[2].text);
    got = quote(label->text());
    return label->text() == w[2].text;
}

bool storeForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "store KEY VALUE|absent");
    const std::string& key = w[1].text;
    got = storeShows(key);
    // Only the bare word means a missing key. Here a quoted "absent" goes on to parseInteger; in
    // storeTextForm it is compared as stored text.
    if (!w[2].quoted && w[2].text == "absent") {
        expected = "store " + quote(key) + " absent";
        return !ProgressStore::instance().hasKey(key);
    }
    const int64_t want = parseInteger(w[2].text, INT32_MIN, INT32_MAX);
    expected = "store " + quote(key) + " " + std::to_string(want);
    int32_t v = 0;
    // A missing key or a text value makes storeHoldsInt() false, so the expectation fails with the
    // actual state in got and does not end in an error.
    return storeHoldsInt(key, v) && v == want;
}

bool storeTextForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "storetext KEY \"TEXT\"");
    const std::string& key = w[1].text;
    got = storeShows(key);
    if (!w[2].quoted && w[2].text == "absent") {
        expected = "store " + quote(key) + " absent";
        return !ProgressStore::instance().hasKey(key);
    }
    expected = "store " + quote(key) + " text " + quote(w[2].text);
    const std::string sentinel("\x01\x02");
    // With the sentinel as fallback, a missing key is not mistaken for a stored empty text.
    return ProgressStore::instance().getText(key, sentinel) == w[2].text;
}

bool logForm(const Words& w, std::string& expected, std::string& got, bool errorsOnly) {
    arity(w, 2, 2, errorsOnly ? "logerror \"TEXT\"" : "log \"TEXT\"");
    const Pattern p = pattern(w[1]);
    const int n = countLog(p, errorsOnly);
    expected = std::string(errorsOnly ? "an error line " : "a log line ") + p.show();
    // The number is that of all captured lines, also when only error lines were searched.
    got = "none among " + std::to_string(Log::captured().size()) + " lines";
    return n > 0;
}

// Judges the lines captured up to this moment; a matching line logged later goes unnoticed unless
// the scenario asks again.
bool noLogForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "nolog \"TEXT\"");
    const Pattern p = pattern(w[1]);
    const int n = countLog(p, false);
    expected = "no log line " + p.show();
    got = std::to_string(n) + (n == 1 ? " line" : " lines");
    return n == 0;
}

bool logCountForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "logcount \"TEXT\" N");
    const Pattern p = pattern(w[1]);
    const int64_t want = parseInteger(w[2].text, 0, INT32_MAX);
    const int n = countLog(p, false);
    expected = std::to_string(want) + " log lines " + p.show();
    got = std::to_string(n);
    return n == want;
}

bool countForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "count Type N");
    const TypeInfo& t = requireType(w[1].text);
    const int64_t want = parseInteger(w[2].text, 0, INT32_MAX);
    const size_t n = World::instance().findComponents(t, true).size();
    expected = std::to_string(want) + " " + t.name;
    got = std::to_string(n);
    return static_cast<int64_t>(n) == want;
}

bool sceneForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "scene NAME");
    const std::string name = SceneManager::activeSceneName();
    const SceneRecord* r = World::instance().currentScene();
    // The same rule for a loaded scene as in dumpWorld(). Without one the expectation fails,
    // whatever name the scene manager gives.
    const bool loaded = r && (r->buildIndex >= 0 || !r->file.empty());
    expected = "scene " + quote(w[1].text);
    got = loaded ? quote(name) : "no scene loaded";
    return loaded && name == w[1].text;
}

bool numberForm(const Words& w, std::string& expected, std::string& got, const char* what, double actual) {
    // The temporary string lives until the end of this full expression, so the pointer stays valid
    // during the call.
    arity(w, 2, 3, (std::string(what) + " VALUE [~TOL]").c_str());
    const double want = parseNumber(w[1].text);
    expected = std::string(what) + " " + w[1].text;
    got = number(actual);
    return near(actual, want, tolerance(w, 2, want));
}

bool qualityForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "quality N");
    // A level outside 0 to 2 is refused as a bad argument and not reported as a mismatch.
    const int64_t want = parseInteger(w[1].text, 0, 2);
    expected = "quality " + std::to_string(want);
    got = std::to_string(Quality::level());
    return Quality::level() == want;
}

bool interactableForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 3, "interactable SELECTOR true|false");
    SceneObject o = requireSelector(w[1].text);
    const bool want = parseBool(w[2].text);
    Button* b = requireComponent<Button>(o, w[1].text, "Button");
    expected = o.path() + " interactable " + w[2].text;
    // Reads the button's own field; a disabled button further up, which greys this one's
    // surroundings when drawn, plays no part.
    got = b->interactable ? "true" : "false";
    return b->interactable == want;
}

bool sliderForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 4, "slider SELECTOR VALUE [~TOL]");
    SceneObject o = requireSelector(w[1].text);
    Slider* s = requireComponent<Slider>(o, w[1].text, "Slider");
    const double want = parseNumber(w[2].text);
    expected = o.path() + " slider at " + w[2].text;
    got = number(s->value());
    return near(s->value(), want, tolerance(w, 3, want));
}

bool colorForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 6, 7, "color SELECTOR R G B A [~TOL]");
    SceneObject o = requireSelector(w[1].text);
    Vec4 c;
    // An Image takes precedence when the object also has a label. This is the component's own
    // colour, before any button tint is applied in drawing.
    if (Image* img = o.getComponent<Image>()) c = img->color;
    else if (TextLabel* l = o.getComponent<TextLabel>()) c = l->color;
    else throw ScenarioError(w[1].text + " (" + o.path() + ") has no Image or TextLabel");
    double want[4];
    for (int i = 0; i < 4; ++i) want[i] = parseNumber(w[2 + i].text);
    // The default of 0.005 is slightly wider than one step of an 8-bit channel (1/255 is about
    // 0.0039), so 128/255 = 0.50196 matches 0.5. The 1.0 passed to tolerance() has no effect,
    // because the word is known to be present.
    const double tol = w.size() > 6 ? tolerance(w, 6, 1.0) : 0.005;
    expected = o.path() + " color " + w[2].text + " " + w[3].text + " " + w[4].text + " " + w[5].text;
    got = number(c.r) + " " + number(c.g) + " " + number(c.b) + " " + number(c.a);
    for (int i = 0; i < 4; ++i)
        if (!near(c[i], want[i], tol)) return false;
    return true;
}

bool animatorForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 4, 4, "animator SELECTOR PARAM true|false");
    SceneObject o = requireSelector(w[1].text);
    Animator* a = requireComponent<Animator>(o, w[1].text, "Animator");
    // Checked first, so that a misspelled parameter is an error and cannot pass as one that is
    // false.
    if (!a->hasParameter(w[2].text)) throw ScenarioError("the Animator on " + o.path() + " has no parameter " + w[2].text);
    const bool want = parseBool(w[3].text);
    const bool v = a->getBool(w[2].text);
    expected = o.path() + " animator " + w[2].text + " " + w[3].text;
    got = v ? "true" : "false";
    return v == want;
}

bool playingForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "playing SELECTOR");
    SceneObject o = requireSelector(w[1].text);
    AudioSource* s = requireComponent<AudioSource>(o, w[1].text, "AudioSource");
    expected = o.path() + " playing";
    got = s->isPlaying() ? "playing" : (s->isPaused() ? "paused" : "not playing");
    // A paused source fails; the pause shows up in got alone.
    return s->isPlaying();
}

bool pitchForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 3, 4, "pitch SELECTOR VALUE [~TOL]");
    SceneObject o = requireSelector(w[1].text);
    AudioSource* s = requireComponent<AudioSource>(o, w[1].text, "AudioSource");
    const double want = parseNumber(w[2].text);
    expected = o.path() + " pitch " + w[2].text;
    // Compares the effective pitch, which is what the report shows too.
    got = number(s->effectivePitch());
    return near(s->effectivePitch(), want, tolerance(w, 3, want));
}

bool urlForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "url \"TEXT\"");
    const Pattern p = pattern(w[1]);
    const auto& urls = Host::openedURLs();
    expected = "a request to open " + p.show();
    if (urls.empty()) got = "no address opened";
    else {
        got = "";
        // Lists all requests so far, since a match with one of them is enough below.
        for (const auto& u : urls) got += (got.empty() ? "" : ", ") + quote(u);
    }
    for (const auto& u : urls)
        if (p.matches(u)) return true;
    return false;
}

bool quitForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 1, 1, "quit");
    expected = "a request to quit";
    got = Host::quitRequested() ? "a request to quit" : "no request to quit";
    return Host::quitRequested();
}

bool destroyedForm(const Words& w, std::string& expected, std::string& got) {
    arity(w, 2, 2, "destroyed SELECTOR");
    // Uses the lookup that can return a null handle, because finding nothing is the success case
    // here.
    SceneObject o = trySelector(w[1].text);
    expected = w[1].text + " destroyed";
    got = o ? o.path() + " still exists" : "destroyed";
    return !o;
}

// Built on the first call and then shared. The lambdas for "timescale" and "volume" read their
// number when they run; a number stored in the table would stay as it was at the first call.
const std::map<std::string, Form>& forms() {
    static const std::map<std::string, Form> m = {
        {"active", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, true, false); }},
        {"inactive", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, false, false); }},
        {"shown", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, true, true); }},
        {"hidden", [](const Words& w, std::string& e, std::string& g) { return objectFlag(w, e, g, false, true); }},
        {"destroyed", destroyedForm},
        {"text", textForm},
        {"interactable", interactableForm},
        {"value", valueForm},
        {"timescale", [](const Words& w, std::string& e, std::string& g) { return numberForm(w, e, g, "timescale", Time::timeScale()); }},
        {"count", countForm},
        {"scene", sceneForm},
        {"store", storeForm},
        {"storetext", storeTextForm},
        {"log", [](const Words& w, std::string& e, std::string& g) { return logForm(w, e, g, false); }},
        {"logerror", [](const Words& w, std::string& e, std::string& g) { return logForm(w, e, g, true); }},
        {"nolog", noLogForm},
        {"logcount", logCountForm},
        {"slider", sliderForm},
        {"color", colorForm},
        {"animator", animatorForm},
        {"volume", [](const Words& w, std::string& e, std::string& g) { return numberForm(w, e, g, "volume", AudioListener::volume()); }},
        {"quality", qualityForm},
        {"playing", playingForm},
        {"pitch", pitchForm},
        {"url", urlForm},
        {"quit", quitForm},
    };
    return m;
}

} // namespace

// Asks the same two sources as evaluateExpectation(), so a name accepted here is also found there
// as long as the registrations stay the same.
bool isExpectationForm(const std::string& name) { return findExpectation(name) || forms().count(name); }

bool evaluateExpectation(const std::vector<Word>& words, std::string& expected, std::string& got) {
    if (words.empty()) throw ScenarioError("expect what? (e.g. expect active /Canvas)");
    const std::string& form = words[0].text;
    // Registered forms come first, so a subsystem can replace a built-in form by using its name.
    if (const ExpectFn* fn = findExpectation(form)) {
        Args args;
        // Registered forms get plain strings from the second word on, without the quoted flag.
        // Built-in forms get the whole word list, so their arguments also start at index 1.
        for (size_t i = 1; i < words.size(); ++i) args.push_back(words[i].text);
        return (*fn)(args, expected, got);
    }
    auto it = forms().find(form);
    if (it == forms().end()) throw ScenarioError("unknown expectation '" + form + "'");
    return it->second(words, expected, got);
}

} // namespace ll::scenario
