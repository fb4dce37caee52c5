#pragma once
// Scene-file support for small enumerations written as names ("Filled", "MiddleCenter").
#include <string>
#include <utility>

#include "platform/core/reflection.h"

namespace ll {

// Specialise FieldTraits<E> by deriving from NamedEnumTraits<E> and giving `names` (a constexpr
// array of {value, "Name"} pairs) and `kind`.
template <class E, class Derived>
struct NamedEnumTraits {
    static bool fromName(E& out, const std::string& name) {
        for (const auto& [value, text] : Derived::names)
            if (name == text) { out = value; return true; }
        return false;
    }
    static const char* toName(E v) {
        for (const auto& [value, text] : Derived::names)
            if (value == v) return text;
        return "?";
    }
    static std::string choices() {
        std::string s;
        for (const auto& [value, text] : Derived::names) { if (!s.empty()) s += ", "; s += text; }
        return s;
    }
    static bool fromJson(E& out, const Json& j, const LoadContext&, std::string& err) {
        std::string name;
        if (!fieldjson::isText(j, name) || !fromName(out, name)) {
            err = "expected one of " + choices();
            return false;
        }
        return true;
    }
    static void toJson(const E& v, Json& out) { fieldjson::writeText(out, toName(v)); }
    static bool fromValue(E& out, const Value& v, std::string& err) {
        if (!fromName(out, valueToString(v))) { err = "expected one of " + choices(); return false; }
        return true;
    }
    static Value toValue(const E& v) { return std::string(toName(v)); }
};

} // namespace ll
