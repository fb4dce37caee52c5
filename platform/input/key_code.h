#pragma once
// KeyCode: a keyboard key as a designer field. Scene files write the key's name ("Space", "W");
// an unknown name is an error at load time that lists the names Input knows.
#include <string>

#include "platform/core/reflection.h"
#include "platform/input/input.h"

namespace ll {

struct KeyCode {
    std::string name;   // canonical spelling (see Input::canonicalKey)
    KeyCode() = default;
    KeyCode(const char* n) : name(Input::canonicalKey(n)) {}
    bool held() const { return !name.empty() && Input::key(name); }
    bool operator==(const KeyCode&) const = default;
};

template <>
struct FieldTraits<KeyCode> {
    static constexpr const char* kind = "key";
    static bool parse(KeyCode& out, const std::string& text, std::string& err) {
        const std::string k = Input::canonicalKey(text);
        if (k.empty()) {
            err = "unknown key \"" + text + "\" (keys: A-Z, 0-9, Space, Escape, Return, Tab, Backspace, Left, Right, Up, "
                  "Down, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, F1-F12)";
            return false;
        }
        out.name = k;
        return true;
    }
    static bool fromJson(KeyCode& out, const Json& j, const LoadContext&, std::string& err) {
        std::string text;
        if (!fieldjson::isText(j, text)) { err = "expected a key name"; return false; }
        return parse(out, text, err);
    }
    static void toJson(const KeyCode& v, Json& out) { fieldjson::writeText(out, v.name); }
    static bool fromValue(KeyCode& out, const Value& v, std::string& err) { return parse(out, valueToString(v), err); }
    static Value toValue(const KeyCode& v) { return v.name; }
};

} // namespace ll
