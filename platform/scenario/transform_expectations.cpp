/*
 * Provides the position, localposition and rotation expectations. Each handler lets parse resolve
 * the object and read the wanted numbers, then fills the expected and got texts before it decides,
 * so both are set on a match and on a mismatch. Bad arguments throw, while a transform that
 * differs only returns false.
 */
#include "platform/scenario/transform_expectations.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"
#include "platform/scenario/scenario_api.h"

namespace ll {
namespace {

using scenario::Args;
using scenario::ScenarioError;

constexpr double kDefaultPositionTolerance = 1e-4;
constexpr double kDefaultAngleTolerance = 0.01;

struct Target {
    SceneObject object;
    Vec3 want{0.0f};
    double tolerance = 0.0;
};

Target parse(const Args& args, const char* form, double fallback) {
    if (args.size() != 4 && args.size() != 5) throw ScenarioError(std::string("usage: expect ") + form + " SELECTOR X Y Z [~TOL]");
    Target t;
    t.object = scenario::resolveSelector(args[0]);
    for (int i = 0; i < 3; ++i) t.want[i] = scenario::parseFloat(args[1 + i]);
    t.tolerance = scenario::parseTolerance(args, 4, fallback);
    // Written as a negated >= so that a NaN tolerance is refused as well. Both fallbacks are
    // positive, so a refused value came from the fifth argument and args[4] exists.
    if (!(t.tolerance >= 0)) throw ScenarioError("a tolerance cannot be negative: '" + args[4] + "'");
    return t;
}

// std::max and std::min drop a NaN on one side, so the worst difference and the turn angle below
// would read as a match: a transform holding a NaN never matches.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

std::string triple(const Vec3& v) {
    return scenario::number(v.x) + " " + scenario::number(v.y) + " " + scenario::number(v.z);
}

bool positionForm(const Args& args, std::string& expected, std::string& got, bool local) {
    const char* form = local ? "localposition" : "position";
    const Target t = parse(args, form, kDefaultPositionTolerance);
    const Vec3 p = local ? t.object.localPosition() : t.object.position();
    expected = t.object.path() + " " + form + " " + triple(t.want);
    got = triple(p);
    if (!finite(p)) return false;
    double worst = 0.0;
    // The largest difference on a single axis counts, not the distance: with a tolerance of 0.1,
    // being 0.09 off on all three axes passes although the distance is about 0.156.
    for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(static_cast<double>(p[i]) - t.want[i]));
    return worst <= t.tolerance;
}

bool rotationForm(const Args& args, std::string& expected, std::string& got) {
    const Target t = parse(args, "rotation", kDefaultAngleTolerance);
    const Quat have = t.object.rotation();
    const Quat want = quatFromEulerDegrees(t.want);
    // The turn that takes one to the other, in degrees.
    const double d = std::min(1.0, std::fabs(static_cast<double>(glm::dot(glm::normalize(have), glm::normalize(want)))));
    // A quaternion and its negative are the same rotation, hence the fabs above, and the cap at 1
    // keeps rounding from pushing acos out of its domain. For a quarter turn d is about 0.7071,
    // acos gives 45 degrees, and doubling gives 90.
    const double angle = 2.0 * std::acos(d) * 180.0 / 3.14159265358979323846;
    expected = t.object.path() + " rotation " + triple(t.want);
    got = triple(eulerDegreesFromQuat(have));
    if (!finite(have)) {
        got += " (quaternion " + scenario::number(have.w) + " " + scenario::number(have.x) + " " + scenario::number(have.y) +
               " " + scenario::number(have.z) + ")";
        return false;
    }
    return angle <= t.tolerance;
}

} // namespace

void registerTransformExpectations() {
    scenario::registerExpectation("position", [](const Args& a, std::string& e, std::string& g) { return positionForm(a, e, g, false); });
    scenario::registerExpectation("localposition",
                                  [](const Args& a, std::string& e, std::string& g) { return positionForm(a, e, g, true); });
    scenario::registerExpectation("rotation", rotationForm);
}

} // namespace ll
