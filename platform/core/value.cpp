/*
 * Turns words into typed values and back, and converts values to the number or flag a caller
 * needs. Those conversions return false and leave `out` untouched when the held type does not fit.
 * They never parse text, so a numeric word must go through parseValueWord first.
 */
#include "platform/core/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ll {

Value parseValueWord(const std::string& w) {
    if (w == "true") return true;
    if (w == "false") return false;
    if (w.empty()) return std::string();
    int64_t i = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
    // The whole word must be consumed: "12" is an integer, while "12.5" stops at the point and
    // falls through to strtod, as does an integer too large for int64_t.
    if (ec == std::errc() && p == w.data() + w.size()) return i;
    char* end = nullptr;
    double d = std::strtod(w.c_str(), &end);
    // Words such as "inf", "nan" or "1e999" stay text.
    if (end && *end == '\0' && std::isfinite(d)) return d;
    return w;
}

std::string valueToString(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            std::ostringstream o;
            // Seven significant digits, so 0.123456789 prints as 0.1234568.
            o.precision(7);
            o << d;
            return o.str();
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, v);
}

bool valueToDouble(const Value& v, double& out) {
    if (auto* i = std::get_if<int64_t>(&v)) { out = static_cast<double>(*i); return true; }
    if (auto* d = std::get_if<double>(&v)) { out = *d; return true; }
    if (auto* b = std::get_if<bool>(&v)) { out = *b ? 1.0 : 0.0; return true; }
    return false;
}

bool valueToInt(const Value& v, int64_t& out) {
    if (auto* i = std::get_if<int64_t>(&v)) { out = *i; return true; }
    if (auto* d = std::get_if<double>(&v)) {
        // 2.0 passes, 2.5 is refused rather than rounded.
        if (std::floor(*d) != *d) return false;
        out = static_cast<int64_t>(*d);
        return true;
    }
    return false;
}

bool doubleToFloat(double d, float& out) {
    // Written as a negated <= because NaN fails every comparison and is thus refused too.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

bool valueToBool(const Value& v, bool& out) {
    if (auto* b = std::get_if<bool>(&v)) { out = *b; return true; }
    if (auto* i = std::get_if<int64_t>(&v)) { out = *i != 0; return true; }
    return false;
}

} // namespace ll
