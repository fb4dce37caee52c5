/*
 * Registers with the scenario API one command that sets the render quality level and two
 * expectations that check the level and the rendering camera. Each handler checks its words first
 * and throws ScenarioError on a misuse it finds, while an expectation that does not hold returns
 * false with `expected` and `got` filled for the report.
 */
#include "platform/render/render_scenario.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/quality.h"
#include "platform/scenario/scenario_api.h"

namespace ll {

void registerRenderScenario() {
    // `quality N`: the render quality level, as the settings panel's buttons set it.
    scenario::registerCommand("quality", [](const scenario::Args& a) {
        if (a.size() != 1) throw scenario::ScenarioError("usage: quality N (0 low, 1 medium, 2 high)");
        const double n = scenario::parseNumber(a[0]);
        // The range test is written negated so that NaN, which fails both comparisons, is refused
        // too; the floor test refuses fractions such as 1.5.
        if (!(n >= Quality::kLow && n <= Quality::kHigh) || n != std::floor(n))
            throw scenario::ScenarioError("quality " + a[0] + ": the levels are 0, 1 and 2");
        Quality::setLevel(static_cast<int>(n));
    });
    scenario::registerExpectation("quality", [](const scenario::Words& w, std::string& expected, std::string& got) {
        scenario::expectArity(w, 1, 1, "quality N");
        const int64_t want = scenario::parseInteger(w[0].text, 0, 2);
        expected = "quality " + std::to_string(want);
        got = std::to_string(Quality::level());
        return Quality::level() == want;
    });
    scenario::registerExpectation("camera", [](const scenario::Args& a, std::string& expected, std::string& got) {
        if (a.size() != 1) throw scenario::ScenarioError("usage: expect camera SELECTOR");
        const SceneObject o = scenario::resolveSelector(a[0]);
        const Camera* cam = o.getComponent<Camera>();
        if (!cam) throw scenario::ScenarioError(o.path() + " has no Camera");
        const Camera* current = Camera::current();
        expected = "camera " + o.path();
        got = current ? "camera " + current->object().path() : "no camera rendering";
        // `cam` is not null here, so with no camera rendering the comparison is false.
        return current == cam;
    });
}

} // namespace ll
