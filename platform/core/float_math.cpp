// The game's own single-precision maths functions: sinf, cosf, sincosf, tanf, asinf, acosf, atanf,
// atan2f, expf, logf and powf, defined here under the C library's names so that everything in the
// program uses them: the engine and the game (directly and through glm) and the physics library
// (linked statically on the web, and on the desktop a shared library whose calls the program's
// own definitions take over). Each C library rounds these functions' last bit its own way, and
// one last bit in a wheel's rotation is enough for a level played with the same inputs to end
// differently on the desktop and in a browser. Here every result is worked out in double with
// plain IEEE operations (+ - * / and sqrt, exact on every platform, no fused multiply-add) and
// rounded once to float, so the bits are the same everywhere, within one unit in the last place.
#include <cstdint>
#include <cstring>
#include <limits>

// Built with -ffp-contract=off (CMakeLists.txt), so no compiler fuses a multiply and an add here.

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kHalfPiLo = 6.12323399573676588613e-17;
constexpr double kInvHalfPi = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 bits: k * part is exact for the k a float argument gives.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kSqrt2 = 1.41421356237309514547e+00;

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double fromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
bool isNan(double x) { return x != x; }
bool isInf(double x) { return x == std::numeric_limits<double>::infinity() || x == -std::numeric_limits<double>::infinity(); }
double absD(double x) { return x < 0 ? -x : (x == 0 ? 0.0 : x); }
bool negative(double x) { return (bitsOf(x) >> 63) != 0; }
double withSign(double magnitude, double sign) { return negative(sign) ? -absD(magnitude) : absD(magnitude); }
double squareRoot(double x) { return __builtin_sqrt(x); }
// 2^n for n within the double's normal exponents.
double powerOfTwo(int n) { return fromBits(static_cast<uint64_t>(n + 1023) << 52); }
// Rounds to the nearest integer (halves away from zero); from 2^52 up every double is one.
double nearest(double x) {
    if (absD(x) >= 4503599627370496.0) return x;
    const double t = static_cast<double>(static_cast<int64_t>(absD(x) + 0.5));
    return x < 0 ? -t : t;
}

// sin and cos of r, |r| <= pi/4 (a little more is fine): Taylor series to r^17 / r^18, whose
// remainder is far below a double's last bit there.
double sinKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 355687428096000.0;   // 1/17!
    p = p * z - 1.0 / 1307674368000.0;
    p = p * z + 1.0 / 6227020800.0;
    p = p * z - 1.0 / 39916800.0;
    p = p * z + 1.0 / 362880.0;
    p = p * z - 1.0 / 5040.0;
    p = p * z + 1.0 / 120.0;
    p = p * z - 1.0 / 6.0;
    return r + r * z * p;
}
double cosKernel(double r) {
    const double z = r * r;
    double p = -1.0 / 6402373705728000.0;   // -1/18!
    p = p * z + 1.0 / 20922789888000.0;
    p = p * z - 1.0 / 87178291200.0;
    p = p * z + 1.0 / 479001600.0;
    p = p * z - 1.0 / 3628800.0;
    p = p * z + 1.0 / 40320.0;
    p = p * z - 1.0 / 720.0;
    p = p * z + 1.0 / 24.0;
    return 1.0 - 0.5 * z + z * z * p;
}

// sin and cos of a float's value.
void sinCos(double x, double& s, double& c) {
    if (isNan(x) || isInf(x)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double k = 0.0, r = x;
    if (absD(x) > 0.78539816339744830962) {
        k = nearest(x * kInvHalfPi);
        r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    }
    const double sr = sinKernel(r), cr = cosKernel(r);
    // The quarter turn k modulo 4 (k is an integer; from 2^54 up, doubles are multiples of 4).
    const int quarter = absD(k) < 4611686018427387904.0 ? static_cast<int>(static_cast<int64_t>(k) & 3) : 0;
    switch (quarter) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
    }
}

// atan(t) for 0 <= t <= 1: two half-angle steps bring t below tan(pi/16), then a series to t^27.
double atanSmall(double t) {
    t = t / (1.0 + squareRoot(1.0 + t * t));
    t = t / (1.0 + squareRoot(1.0 + t * t));
    const double z = t * t;
    double p = 1.0 / 27.0;
    for (int n = 25; n >= 3; n -= 2) p = 1.0 / n - p * z;   // 1/3 - z/5 + ... alternating
    return 4.0 * (t - t * z * p);
}
double atanD(double x) {
    if (isNan(x)) return x;
    const double a = absD(x);
    double r;
    if (isInf(a)) r = kHalfPi;
    else if (a <= 1.0) r = atanSmall(a);
    else r = (kHalfPi - atanSmall(1.0 / a)) + kHalfPiLo;
    return withSign(r, x);
}
double atan2D(double y, double x) {
    if (isNan(x) || isNan(y)) return x + y;
    if (y == 0) return negative(x) ? withSign(kPi, y) : y;
    if (x == 0) return withSign(kHalfPi, y);
    if (isInf(x)) {
        if (isInf(y)) return withSign(negative(x) ? 3.0 * kPi / 4.0 : kPi / 4.0, y);
        return negative(x) ? withSign(kPi, y) : withSign(0.0, y);
    }
    if (isInf(y)) return withSign(kHalfPi, y);
    double a = atanD(absD(y / x));
    if (x < 0) a = (kPi - a) + kPiLo;
    return withSign(a, y);
}

// e^x for a double x: x = n ln2 + r with |r| <= ln2 / 2, a series for e^r to r^14.
double expD(double x) {
    if (isNan(x)) return x;
    if (x > 1000.0) return std::numeric_limits<double>::infinity();
    if (x < -1000.0) return 0.0;
    const double n = nearest(x * kInvLn2);
    const double r = (x - n * kLn2Hi) - n * kLn2Lo;
    double p = 1.0;
    for (double k = 14.0; k >= 1.0; k -= 1.0) p = 1.0 + p * r / k;   // 1 + r/1 (1 + r/2 (1 + ... r/14))
    // 2^n in two halves: n can pass the double's exponent range only where the float result is
    // zero or infinite anyway.
    int m = static_cast<int>(n);
    if (m > 1023) m = 1023;
    if (m < -1022 * 2) m = -1022 * 2;
    const int half = m / 2;
    return p * powerOfTwo(half) * powerOfTwo(m - half);
}

// ln x for a finite x > 0: x = 2^e m with m in [sqrt(1/2), sqrt 2), ln m = 2 atanh((m-1)/(m+1)).
double logD(double x) {
    uint64_t b = bitsOf(x);
    int e = static_cast<int>((b >> 52) & 0x7ff);
    if (e == 0) {   // subnormal: scale into the normal range first
        x *= powerOfTwo(60);
        b = bitsOf(x);
        e = static_cast<int>((b >> 52) & 0x7ff) - 60;
    }
    e -= 1023;
    double m = fromBits((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > kSqrt2) {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 25.0;
    for (int n = 23; n >= 3; n -= 2) p = 1.0 / n + p * z;
    const double lm = 2.0 * s + 2.0 * s * z * p;
    return e * kLn2Hi + (e * kLn2Lo + lm);
}

// Whether a float's value is an integer, and an odd one.
bool isInteger(double y) {
    const double a = absD(y);
    if (a >= 8388608.0) return true;   // 2^23: every float there is an integer
    return static_cast<double>(static_cast<int64_t>(a)) == a;
}
bool isOddInteger(double y) {
    const double a = absD(y);
    if (a >= 16777216.0 || !isInteger(y)) return false;
    return (static_cast<int64_t>(a) & 1) != 0;
}

} // namespace

extern "C" {

float sinf(float x) {
    double s, c;
    sinCos(x, s, c);
    return x == 0 ? x : static_cast<float>(s);
}

float cosf(float x) {
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(c);
}

void sincosf(float x, float* s, float* c) {
    double sd, cd;
    sinCos(x, sd, cd);
    *s = x == 0 ? x : static_cast<float>(sd);
    *c = static_cast<float>(cd);
}

float tanf(float x) {
    if (x == 0) return x;
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s / c);
}

float atanf(float x) { return static_cast<float>(atanD(x)); }

float atan2f(float y, float x) { return static_cast<float>(atan2D(y, x)); }

float asinf(float x) {
    const double d = x;
    if (!(absD(d) <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0) return x;
    return static_cast<float>(atan2D(d, squareRoot((1.0 - d) * (1.0 + d))));
}

float acosf(float x) {
    const double d = x;
    if (!(absD(d) <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(atan2D(squareRoot((1.0 - d) * (1.0 + d)), d));
}

float expf(float x) { return static_cast<float>(expD(x)); }

float logf(float x) {
    const double d = x;
    if (isNan(d)) return x;
    if (d < 0) return std::numeric_limits<float>::quiet_NaN();
    if (d == 0) return -std::numeric_limits<float>::infinity();
    if (isInf(d)) return x;
    return static_cast<float>(logD(d));
}

float powf(float xf, float yf) {
    const double x = xf, y = yf;
    const double inf = std::numeric_limits<double>::infinity();
    if (y == 0 || x == 1.0) return 1.0f;
    if (isNan(x) || isNan(y)) return static_cast<float>(x + y);
    const bool odd = isOddInteger(y);
    if (x == 0) {
        const double r = y < 0 ? inf : 0.0;
        return static_cast<float>(odd ? withSign(r, x) : r);
    }
    if (isInf(y)) {
        const double a = absD(x);
        if (a == 1.0) return 1.0f;
        return static_cast<float>((a > 1.0) == (y > 0) ? inf : 0.0);
    }
    if (isInf(x)) {
        const double r = y < 0 ? 0.0 : inf;
        return static_cast<float>(x < 0 && odd ? -r : r);
    }
    if (x < 0 && !isInteger(y)) return std::numeric_limits<float>::quiet_NaN();
    const double r = expD(y * logD(absD(x)));
    return static_cast<float>(x < 0 && odd ? -r : r);
}

} // extern "C"
