#include "platform/store/store_scenario.h"

#include <climits>

#include "platform/scenario/scenario_api.h"
#include "platform/store/progress_store.h"

namespace ll {
namespace {

using scenario::Words;
using scenario::ScenarioError;

// What no game text holds: getText returns it for a key that holds no text.
constexpr const char* kNoText = "\x01\x02";

// The store's value under a key as a report shows it: 12, "text" or absent.
std::string storeShows(const std::string& key) {
    ProgressStore& s = ProgressStore::instance();
    if (!s.hasKey(key)) return "absent";
    const std::string t = s.getText(key, kNoText);
    if (t != kNoText) return "text " + scenario::quote(t);
    return std::to_string(s.getInt(key));
}

bool storeHoldsInt(const std::string& key, int32_t& out) {
    ProgressStore& s = ProgressStore::instance();
    const int32_t a = s.getInt(key, INT32_MIN);
    const int32_t b = s.getInt(key, INT32_MAX);
    if (a != b) return false;
    out = a;
    return true;
}

void storeCommand(const Words& w) {
    if (w.empty()) throw ScenarioError("usage: store set|settext|delete|clear|fail ...");
    ProgressStore& s = ProgressStore::instance();
    const std::string& op = w[0].text;
    bool ok = true;
    if (op == "set") {
        scenario::checkArity(w, 3, 3, "store set KEY INT");
        ok = s.setInt(w[1].text, static_cast<int32_t>(scenario::parseInteger(w[2].text, INT32_MIN, INT32_MAX)));
    } else if (op == "settext") {
        scenario::checkArity(w, 3, 3, "store settext KEY TEXT");
        ok = s.setText(w[1].text, w[2].text);
    } else if (op == "delete") {
        scenario::checkArity(w, 2, 2, "store delete KEY");
        ok = s.deleteKey(w[1].text);
    } else if (op == "clear") {
        scenario::checkArity(w, 1, 1, "store clear");
        ok = s.deleteAll();
    } else if (op == "fail") {
        // A full disk: every write fails from now on (until "store fail off"), as the game
        // meets it; nothing stored before may be lost.
        scenario::checkArity(w, 2, 2, "store fail on|off");
        if (w[1].text != "on" && w[1].text != "off")
            throw ScenarioError("store fail: expected on or off, got '" + w[1].text + "'");
        s.setWriteFailureForTesting(w[1].text == "on");
    } else {
        throw ScenarioError("unknown store command '" + op + "' (set, settext, delete, clear, fail)");
    }
    if (!ok) throw ScenarioError("the progress store refused: store " + op);
}

// What both store forms begin with: the report's "got", and whether the form asks for a key that
// holds nothing (a bare `absent`; a quoted one is a text).
bool asksAbsent(const Words& w, std::string& expected, std::string& got) {
    const std::string& key = w[0].text;
    got = storeShows(key);
    if (w[1].quoted || w[1].text != "absent") return false;
    expected = "store " + scenario::quote(key) + " absent";
    return true;
}

bool storeForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 2, "store KEY VALUE|absent");
    const std::string& key = w[0].text;
    if (asksAbsent(w, expected, got)) return !ProgressStore::instance().hasKey(key);
    const int64_t want = scenario::parseInteger(w[1].text, INT32_MIN, INT32_MAX);
    expected = "store " + scenario::quote(key) + " " + std::to_string(want);
    int32_t v = 0;
    return storeHoldsInt(key, v) && v == want;
}

bool storeTextForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 2, "storetext KEY \"TEXT\"");
    const std::string& key = w[0].text;
    if (asksAbsent(w, expected, got)) return !ProgressStore::instance().hasKey(key);
    expected = "store " + scenario::quote(key) + " text " + scenario::quote(w[1].text);
    return ProgressStore::instance().getText(key, kNoText) == w[1].text;
}

} // namespace

void registerStoreScenario() {
    scenario::registerCommand("store", storeCommand);
    scenario::registerExpectation("store", storeForm);
    scenario::registerExpectation("storetext", storeTextForm);
}

} // namespace ll
