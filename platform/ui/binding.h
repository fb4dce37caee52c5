#pragma once
// A designer's binding of a UI event to a named method of a component, as scene files write it:
//   {"target": "/GameManager", "type": "GameManager", "method": "pauseGame"}
//   {"target": "/Canvas/LevelSelection", "type": "LevelLockManager", "method": "startLevel", "arg": 3}
// Loading checks that the target object exists, carries a component of that type, and that the
// type has the method with an argument of the kind given (none, integer, number or text).
#include <string>

#include "platform/core/reflection.h"

namespace ll {

struct ButtonBinding {
    SceneObject target;
    std::string type;
    std::string method;
    Value arg;   // monostate when the method takes no argument

    // Calls the method on the target's component (whether or not that object is active). A
    // target or component gone since loading is logged, naming `where`; false then.
    bool invoke(const std::string& where) const;
    // "GameManager.pauseGame on /GameManager" for messages.
    std::string describe() const;
};

namespace ui {
// Checks a binding argument against a method's argument kind and converts it; `arg` may be null
// (absent). False with `err` naming the method when they do not fit.
bool bindArgument(const MethodInfo& m, const Json* arg, Value& out, std::string& err);
// Json form of a bound argument (null when none).
Json argumentToJson(const Value& v);
// Calls every method named `method` on the components of `o` (only those of `type` when it is
// not empty), passing `arg`; returns how many were called.
int callOnObject(SceneObject o, const std::string& type, const std::string& method, const Value& arg);
} // namespace ui

template <>
struct FieldTraits<ButtonBinding> {
    static constexpr const char* kind = "binding";
    static bool fromJson(ButtonBinding& out, const Json& j, const LoadContext& ctx, std::string& err);
    static void toJson(const ButtonBinding& v, Json& out);
    static bool fromValue(ButtonBinding&, const Value&, std::string& err) {
        err = "bindings cannot be set from text";
        return false;
    }
    static Value toValue(const ButtonBinding& v) { return v.describe(); }
};

} // namespace ll
