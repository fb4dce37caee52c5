#pragma once
// A loosely typed value, as read from a scenario or a button binding and as reported by fields.
#include <cstdint>
#include <string>
#include <variant>

namespace ll {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;

// Parses a scenario/binding word: true/false, an integer, a number, otherwise text.
Value parseValueWord(const std::string& word);
std::string valueToString(const Value& v);
bool valueToDouble(const Value& v, double& out);
bool valueToInt(const Value& v, int64_t& out);
bool valueToBool(const Value& v, bool& out);
// A double as a float: false for a number that is not finite or lies beyond a float's range
// (converting one of those is undefined, and would become an infinity or worse).
bool doubleToFloat(double d, float& out);

} // namespace ll
