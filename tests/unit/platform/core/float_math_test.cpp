// The game's own float maths functions (sinf, cosf, ... under the C library's names, so that the
// desktop and the web compute the same bits): each within one unit in the last place of the
// double-precision result over the ranges play uses, and the C standard's answers at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

extern "C" {
float sinf(float);
float cosf(float);
// Writes the sine through the first pointer and the cosine through the second.
void sincosf(float, float*, float*);
float tanf(float);
float asinf(float);
float acosf(float);
float atanf(float);
float atan2f(float, float);
float expf(float);
float logf(float);
float powf(float, float);
}

namespace {

// Distance in floats between a result and the double result rounded to float.
int64_t ulps(float got, double reference) {
    // Rounding the reference to float first makes a distance of 0 mean that both round to the same
    // float.
    const float want = static_cast<float>(reference);
    // NaN matches only NaN. One without the other gets the largest distance, which fails any
    // limit.
    if (std::isnan(got) || std::isnan(want)) return std::isnan(got) == std::isnan(want) ? 0 : INT64_MAX;
    // Covers equal infinities, and also +0 against -0, whose bit patterns lie far apart. The sign
    // of a zero is left to the edge test.
    if (got == want) return 0;
    int32_t a, b;
    std::memcpy(&a, &got, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    // Bit patterns follow the order of the floats only within one sign, so nonzero results on
    // opposite sides of zero count as entirely wrong.
    if ((a < 0) != (b < 0)) return INT64_MAX;
    // Neighbouring floats of one sign have neighbouring bit patterns: 1.0f is 0x3f800000 and the
    // next float is 0x3f800001, a distance of 1.
    return std::llabs(static_cast<int64_t>(a) - b);
}

struct Unary {
    const char* name;
    float (*ours)(float);
    double (*reference)(double);
    float lo, hi;
};

// The double parameter selects the double overload, which keeps these references independent of
// the float functions being measured.
double refSin(double x) { return std::sin(x); }
double refCos(double x) { return std::cos(x); }
double refTan(double x) { return std::tan(x); }
double refAsin(double x) { return std::asin(x); }
double refAcos(double x) { return std::acos(x); }
double refAtan(double x) { return std::atan(x); }
double refExp(double x) { return std::exp(x); }
double refLog(double x) { return std::log(x); }

TEST(FloatMathTest, WithinOneUlpOverThePlayedRanges) {
    // tanf stays short of its pole at pi/2, about 1.5708. expf stops at 88 because e^89 no longer
    // fits a float, while below about -87.3 its results are subnormal.
    const Unary cases[] = {
        {"sinf", sinf, refSin, -1000.0f, 1000.0f},   {"sinf", sinf, refSin, -1.0e5f, 1.0e5f},
        {"cosf", cosf, refCos, -1000.0f, 1000.0f},   {"cosf", cosf, refCos, -1.0e-3f, 1.0e-3f},
        {"tanf", tanf, refTan, -1.5f, 1.5f},         {"asinf", asinf, refAsin, -1.0f, 1.0f},
        {"acosf", acosf, refAcos, -1.0f, 1.0f},      {"atanf", atanf, refAtan, -50.0f, 50.0f},
        {"atanf", atanf, refAtan, -1.0e-4f, 1.0e-4f}, {"expf", expf, refExp, -100.0f, 88.0f},
        {"logf", logf, refLog, 1.0e-30f, 1.0e6f},
    };
    for (const Unary& c : cases) {
        // Restarting from a fixed seed gives each row the same samples on every run, whatever rows
        // stand before it.
        uint32_t state = 12345;
        int64_t worst = 0;
        float worstAt = 0;
        for (int i = 0; i < 200000; ++i) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1. A float
            // holds 24 bits exactly, so nothing is rounded here.
            const float u = static_cast<float>(state >> 8) / 16777216.0f;
            const float x = c.lo + (c.hi - c.lo) * u;
            const int64_t e = ulps(c.ours(x), c.reference(x));
            // The strict comparison keeps the first input that reached the worst error, which the
            // failure message then reports.
            if (e > worst) worst = e, worstAt = x;
        }
        EXPECT_LE(worst, 1) << c.name << " over [" << c.lo << ", " << c.hi << "], worst at " << worstAt;
    }
}

TEST(FloatMathTest, TwoArgumentFunctionsAndSinCosAgree) {
    uint32_t state = 99;
    int64_t worstAtan2 = 0, worstPow = 0;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const float u = static_cast<float>(state >> 8) / 16777216.0f;
        state = state * 1664525u + 1013904223u;
        const float v = static_cast<float>(state >> 8) / 16777216.0f;
        // Both arguments run from -20 to 20, so the samples fall in all four quadrants of atan2f.
        const float y = (u - 0.5f) * 40.0f, x = (v - 0.5f) * 40.0f;
        worstAtan2 = std::max(worstAtan2, ulps(atan2f(y, x), std::atan2(static_cast<double>(y), x)));
        // The base is never negative, because a negative one with a fractional power would give
        // only NaN. The power runs from -8 to 8.
        const float base = u * 20.0f, power = (v - 0.5f) * 16.0f;
        worstPow = std::max(worstPow, ulps(powf(base, power), std::pow(static_cast<double>(base), power)));
        float s, c;
        sincosf(y, &s, &c);
        // Exact equality, not one unit of tolerance: the combined function must return what the
        // separate ones do.
        ASSERT_EQ(s, sinf(y));
        ASSERT_EQ(c, cosf(y));
    }
    EXPECT_LE(worstAtan2, 1);
    EXPECT_LE(worstPow, 1);
}

TEST(FloatMathTest, EdgesGiveTheStandardAnswers) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = static_cast<float>(M_PI);
    struct Case {
        std::string what;
        float got, want;
    };
    // The float nearest pi lies about 8.7e-8 above it, so sinf(pi) must return about -8.7e-8 and
    // not 0.
    const Case cases[] = {
        {"sinf(-0)", sinf(-0.0f), -0.0f},
        {"cosf(0)", cosf(0.0f), 1.0f},
        {"sinf(pi) is pi's own error", sinf(pi), static_cast<float>(std::sin(static_cast<double>(pi)))},
        {"atan2f(0, -1)", atan2f(0.0f, -1.0f), pi},
        {"atan2f(-0, -1)", atan2f(-0.0f, -1.0f), -pi},
        {"atan2f(-0, 1)", atan2f(-0.0f, 1.0f), -0.0f},
        {"atan2f(1, 0)", atan2f(1.0f, 0.0f), pi / 2},
        {"atan2f(-inf, inf)", atan2f(-inf, inf), -pi / 4},
        {"atanf(inf)", atanf(inf), pi / 2},
        {"asinf(1)", asinf(1.0f), pi / 2},
        {"acosf(-1)", acosf(-1.0f), pi},
        {"acosf(1)", acosf(1.0f), 0.0f},
        {"expf(0)", expf(0.0f), 1.0f},
        {"expf(100)", expf(100.0f), inf},
        {"expf(-200)", expf(-200.0f), 0.0f},
        {"logf(1)", logf(1.0f), 0.0f},
        {"logf(0)", logf(0.0f), -inf},
        {"powf(2, 10)", powf(2.0f, 10.0f), 1024.0f},
        {"powf(-2, 3)", powf(-2.0f, 3.0f), -8.0f},
        {"powf(-2, 2)", powf(-2.0f, 2.0f), 4.0f},
        {"powf(0, -1)", powf(0.0f, -1.0f), inf},
        {"powf(-0, -1)", powf(-0.0f, -1.0f), -inf},
        {"powf(x, 0)", powf(123.0f, 0.0f), 1.0f},
        {"powf(0.5, inf)", powf(0.5f, inf), 0.0f},
        {"powf(-1, inf)", powf(-1.0f, inf), 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
        // EXPECT_EQ takes -0 and +0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what << ": sign";
    }
    // NaN compares unequal even to itself, so these cases cannot be rows of the table.
    EXPECT_TRUE(std::isnan(asinf(1.5f)));
    EXPECT_TRUE(std::isnan(logf(-1.0f)));
    EXPECT_TRUE(std::isnan(powf(-8.0f, 1.0f / 3.0f)));
    EXPECT_TRUE(std::isnan(sinf(inf)));
    EXPECT_TRUE(std::isnan(cosf(std::numeric_limits<float>::quiet_NaN())));
    // Close to the largest float, but still finite: reducing so large an angle must yield a
    // number.
    EXPECT_FALSE(std::isnan(sinf(3.0e38f)));
}

} // namespace
