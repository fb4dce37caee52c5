/*
 * Turns scenario lines into calls on Input, Axes and Tilt. Each handler checks the word count
 * first and throws ScenarioError before it touches a device, so a refused command leaves the input
 * as it was.
 */
#include "platform/input/input_scenario.h"

#include "platform/core/value.h"
#include "platform/input/axes.h"
#include "platform/input/input.h"
#include "platform/input/tilt.h"
#include "platform/scenario/scenario_api.h"

namespace ll {
namespace {

using scenario::Args;
using scenario::ScenarioError;
using scenario::Words;

// Parses as double and then narrows, so a value that does not fit a float is reported with `what`
// and the word as typed.
float finiteNumber(const std::string& word, const char* what) {
    const double v = scenario::parseNumber(word);
    float f = 0.0f;
    if (!doubleToFloat(v, f)) throw ScenarioError(std::string(what) + " must be a finite number, got '" + word + "'");
    return f;
}

} // namespace

void registerInputScenario() {
    scenario::registerCommand("key", [](const Words& w) {
        scenario::checkArity(w, 2, 2, "key NAME down|up");
        if (!Input::isKnownKey(w[0].text)) throw ScenarioError("unknown key '" + w[0].text + "'");
        if (w[1].text != "down" && w[1].text != "up")
            throw ScenarioError("key " + w[0].text + ": expected down or up, got '" + w[1].text + "'");
        // Only "down" and "up" get this far, so anything that is not "down" is a release.
        Input::setKey(w[0].text, w[1].text == "down");
    });
    scenario::registerCommand("pointer", [](const Words& w) {
        scenario::checkArity(w, 3, 3, "pointer X Y down|move|up");
        // All three phases use the same pointer id, so separate commands make up one drag.
        const Vec2 p(scenario::parseFloat(w[0].text), scenario::parseFloat(w[1].text));
        const std::string& phase = w[2].text;
        if (phase == "down") Input::pointerDown(Input::kMousePointer, p);
        else if (phase == "move") Input::pointerMove(Input::kMousePointer, p);
        else if (phase == "up") Input::pointerUp(Input::kMousePointer, p);
        else throw ScenarioError("pointer: expected down, move or up, got '" + phase + "'");
    });
    scenario::registerCommand("axis", [](const Args& args) {
        if (args.size() != 2) throw ScenarioError("usage: axis Horizontal|Vertical VALUE");
        if (!Axes::isKnown(args[0]))
            throw ScenarioError("unknown axis '" + args[0] + "' (the axes are Horizontal and Vertical)");
        const float v = finiteNumber(args[1], "an axis value");
        // Refused, not clamped: 1 passes, 1.01 is an error. NaN would slip through both
        // comparisons, hence the finite check before.
        if (v < -1.0f || v > 1.0f) throw ScenarioError("axis " + args[0] + " " + args[1] + ": an axis reads from -1 to 1");
        Axes::hold(args[0], v);
    });
    scenario::registerCommand("tilt", [](const Args& args) {
        if (args.size() != 3) throw ScenarioError("usage: tilt X Y Z (the accelerometer's reading in g)");
        // Tilt::hold would quietly turn a non-finite part into 0; here it is an error. With
        // several bad parts, which one is reported is open, as C++ does not fix the order of
        // evaluation.
        Tilt::hold(Vec3(finiteNumber(args[0], "tilt X"), finiteNumber(args[1], "tilt Y"), finiteNumber(args[2], "tilt Z")));
    });
}

} // namespace ll
