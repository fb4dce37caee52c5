/*
 * Lets a scenario script press widgets and check what they show. The commands hand the selected
 * object to the press, release and tap functions of ll::ui; each expectation form resolves its
 * selector, fills `expected` and `got` for the report and returns whether the two agree. False
 * means the widget reads differently, while an object without the needed label, image or parameter
 * throws ScenarioError.
 */
#include "platform/ui/ui_scenario.h"

#include "platform/scenario/scenario_api.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_events.h"

namespace ll {
namespace {

using scenario::Words;
using scenario::ScenarioError;

bool textForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 2, "text SELECTOR \"TEXT\"");
    SceneObject o = scenario::requireSelector(w[0].text);
    TextLabel* label = o.getComponent<TextLabel>();
    // A label on the object itself wins; otherwise one below it is read, so a button can be
    // selected by its own name and checked by its caption.
    if (!label) label = o.getComponentInChildren<TextLabel>();
    if (!label) throw ScenarioError(w[0].text + " (" + o.path() + ") has no TextLabel");
    expected = o.path() + " to read " + scenario::quote(w[1].text);
    got = scenario::quote(label->text());
    return label->text() == w[1].text;
}

bool interactableForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 2, "interactable SELECTOR true|false");
    SceneObject o = scenario::requireSelector(w[0].text);
    const bool want = scenario::parseBool(w[1].text);
    Button* b = scenario::requireComponent<Button>(o, w[0].text, "Button");
    expected = o.path() + " interactable " + w[1].text;
    // Only the flag is compared, so a disabled Button whose flag is set still reads true here
    // although it would ignore a press.
    got = b->interactable ? "true" : "false";
    return b->interactable == want;
}

bool sliderForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 2, 3, "slider SELECTOR VALUE [~TOL]");
    SceneObject o = scenario::requireSelector(w[0].text);
    Slider* s = scenario::requireComponent<Slider>(o, w[0].text, "Slider");
    const double want = scenario::parseNumber(w[1].text);
    expected = o.path() + " slider at " + w[1].text;
    got = scenario::number(s->value());
    // The raw value is compared, not the filled fraction: halfway on a slider from 0 to 10 is 5,
    // not 0.5.
    return scenario::within(s->value(), want, scenario::expectedTolerance(w, 2, want));
}

bool colorForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 5, 6, "color SELECTOR R G B A [~TOL]");
    SceneObject o = scenario::requireSelector(w[0].text);
    Vec4 c;
    // An Image takes precedence over a TextLabel on the same object, and children are not searched
    // as in the text form.
    if (Image* img = o.getComponent<Image>()) c = img->color;
    else if (TextLabel* l = o.getComponent<TextLabel>()) c = l->color;
    else throw ScenarioError(w[0].text + " (" + o.path() + ") has no Image or TextLabel");
    double want[4];
    for (int i = 0; i < 4; ++i) want[i] = scenario::parseNumber(w[1 + i].text);
    // Without a tolerance word each channel may be off by 0.005, a little more than one 8-bit
    // colour step (1/255 is about 0.0039).
    const double tol = w.size() > 5 ? scenario::expectedTolerance(w, 5, 1.0) : 0.005;
    expected = o.path() + " color " + w[1].text + " " + w[2].text + " " + w[3].text + " " + w[4].text;
    got = scenario::number(c.r) + " " + scenario::number(c.g) + " " + scenario::number(c.b) + " " + scenario::number(c.a);
    for (int i = 0; i < 4; ++i)
        if (!scenario::within(c[i], want[i], tol)) return false;
    return true;
}

bool animatorForm(const Words& w, std::string& expected, std::string& got) {
    scenario::expectArity(w, 3, 3, "animator SELECTOR PARAM true|false");
    SceneObject o = scenario::requireSelector(w[0].text);
    Animator* a = scenario::requireComponent<Animator>(o, w[0].text, "Animator");
    // Checked before the read so that a misspelt parameter raises an error and is not taken for
    // false.
    if (!a->hasParameter(w[1].text)) throw ScenarioError("the Animator on " + o.path() + " has no parameter " + w[1].text);
    const bool want = scenario::parseBool(w[2].text);
    const bool v = a->getBool(w[1].text);
    expected = o.path() + " animator " + w[1].text + " " + w[2].text;
    got = v ? "true" : "false";
    return v == want;
}

} // namespace

void registerUiScenario() {
    // A tap on an inactive or non-interactable button does nothing; it is not an error.
    scenario::registerCommand("tap", [](const Words& w) {
        scenario::checkArity(w, 1, 1, "tap SELECTOR");
        ui::tap(scenario::requireSelector(w[0].text));
    });
    scenario::registerCommand("press", [](const Words& w) {
        scenario::checkArity(w, 1, 1, "press SELECTOR");
        ui::pressButton(scenario::requireSelector(w[0].text));
    });
    // A release clicks if the button can still be pressed, wherever the real pointer is. `tap` on
    // an object already held by `press` only lets it go, because the second press is ignored.
    scenario::registerCommand("release", [](const Words& w) {
        scenario::checkArity(w, 1, 1, "release SELECTOR");
        ui::releaseButton(scenario::requireSelector(w[0].text));
    });
    scenario::registerExpectation("text", textForm);
    scenario::registerExpectation("interactable", interactableForm);
    scenario::registerExpectation("slider", sliderForm);
    scenario::registerExpectation("color", colorForm);
    scenario::registerExpectation("animator", animatorForm);
}

} // namespace ll
