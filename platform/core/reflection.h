#pragma once
// Reflection: every component type registers its name, fields and named methods once. Scene files,
// button bindings, animation events, DelayedCall by name and the scenario runner all go through it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/value.h"
#include "platform/core/world.h"

namespace ll {

using Json = nlohmann::json;

// Resolves object paths of the scene being built ("/Canvas/PausePanel").
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // A null SceneObject means that nothing has this path. FieldTraits tests the result and turns
    // a null into a "no object at path" error.
    virtual SceneObject resolve(const std::string& path) const = 0;
};

// A reference to a component of type T, kept as a weak handle: it reads null once the component
// is gone. Scene files give it as the path of the object that carries the component.
template <class T>
class Ref {
public:
    Ref() = default;
    // Left implicit so that a plain T* can be passed or assigned wherever a Ref is expected.
    Ref(T* c) { reset(c); }
    Ref& operator=(T* c) { reset(c); return *this; }
    T* get() const;
    // Yields null once the component is gone, so test the Ref before using the arrow on anything
    // that may have been destroyed.
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The handle is taken at this moment and kept beside the pointer; get() needs both. A null
    // argument stores a default handle, which puts the Ref back in its unset state. T must be a
    // complete type here, because the cast to Component depends on the inheritance being known.
    void reset(T* c) {
        ptr_ = c;
        handle_ = c ? static_cast<Component*>(c)->handle() : ComponentHandle{};
    }
    // Calls get() once and keeps the result, so the liveness test and the use concern the same
    // pointer. A dead or unset Ref gives a null object.
    SceneObject object() const { T* c = get(); return c ? c->object() : SceneObject(); }

private:
    T* ptr_ = nullptr;
    ComponentHandle handle_;
};

// True when the handle designates a live component (defined in world.cpp).
bool componentAlive(ComponentHandle h, const Component* expected);

template <class T>
T* Ref<T>::get() const {
    // An unset Ref is answered by the first test without asking the world. Otherwise the raw
    // pointer is handed out only after the handle has been confirmed live, which is what lets a
    // Ref outlast its component.
    return (ptr_ && componentAlive(handle_, ptr_)) ? ptr_ : nullptr;
}

// The scene-file (JSON) side of each kind of field. The conversions live in reflection.cpp, once
// per kind, so that a header never needs more of the JSON library than its declarations. Every
// reader leaves the scene file's complaint in `err` when it returns false.
namespace fieldjson {
// A whole number within [lo, hi] (an integral float such as 3.0 counts).
bool readInt(const Json& j, double lo, double hi, int64_t& out, std::string& err);
// True when j is written as a whole number (no error text).
bool isInteger(const Json& j, int64_t& out);
bool readNumber(const Json& j, double& out, std::string& err);
bool readBool(const Json& j, bool& out, std::string& err);
// True when j is a text (no error text: each kind names what it expected).
bool isText(const Json& j, std::string& out);
// An array of exactly n numbers, each within float range.
bool readFloats(const Json& j, int n, float* out, std::string& err);
// An object path of the scene being built, or null for none.
bool readObject(const Json& j, const LoadContext& ctx, SceneObject& out, std::string& err);
// The path of an object meant to carry a `typeName`, or null (then `object` is empty).
bool readObjectPath(const Json& j, const LoadContext& ctx, const char* typeName, SceneObject& object,
                    std::string& path, std::string& err);
bool readArray(const Json& j, size_t& size, std::string& err);
const Json& element(const Json& j, size_t i);

void writeNull(Json& out);
void writeInt(Json& out, int64_t v);
void writeUnsigned(Json& out, uint64_t v);
void writeNumber(Json& out, double v);
void writeBool(Json& out, bool v);
void writeText(Json& out, const std::string& v);
void writeFloats(Json& out, int n, const float* v);
// The object's path, or null for none.
void writeObject(Json& out, SceneObject o);
// Makes out an empty array; append() adds a null entry to it and returns it.
void writeArray(Json& out);
Json& append(Json& array);
} // namespace fieldjson

// How one C++ type of field is read from a scene file (fromJson), written to a dump (toJson),
// set and read by a scenario (fromValue, toValue). Types of their own (assets, clips) specialise
// it next to their definition, through the readers and writers above.
template <class T, class Enable = void>
struct FieldTraits;

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = "int";
    static bool fromJson(T& out, const Json& j, const LoadContext&, std::string& err) {
        int64_t i = 0;
        if (!fieldjson::readInt(j, static_cast<double>(std::numeric_limits<T>::min()),
                                static_cast<double>(std::numeric_limits<T>::max()), i, err))
            return false;
        out = static_cast<T>(i);
        return true;
    }
    static void toJson(const T& v, Json& out) {
        if constexpr (std::is_signed_v<T>) fieldjson::writeInt(out, v);
        else fieldjson::writeUnsigned(out, v);
    }
    static bool fromValue(T& out, const Value& v, std::string& err) {
        int64_t i;
        if (!valueToInt(v, i) || i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) {
            err = "expected an integer";
            return false;
        }
        out = static_cast<T>(i);
        return true;
    }
    static Value toValue(const T& v) { return static_cast<int64_t>(v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kind = "float";
    static bool fromJson(T& out, const Json& j, const LoadContext&, std::string& err) {
        double d = 0.0;
        return fieldjson::readNumber(j, d, err) && fromNumber(out, d, err);
    }
    static void toJson(const T& v, Json& out) { fieldjson::writeNumber(out, static_cast<double>(v)); }
    static bool fromValue(T& out, const Value& v, std::string& err) {
        double d;
        if (!valueToDouble(v, d)) { err = "expected a number"; return false; }
        return fromNumber(out, d, err);
    }
    static bool fromNumber(T& out, double d, std::string& err) {
        if constexpr (std::is_same_v<T, float>) {
            if (!doubleToFloat(d, out)) { err = "number out of range"; return false; }
        } else {
            if (!std::isfinite(d)) { err = "number out of range"; return false; }
            out = static_cast<T>(d);
        }
        return true;
    }
    static Value toValue(const T& v) { return static_cast<double>(v); }
};

template <>
struct FieldTraits<bool> {
    static constexpr const char* kind = "bool";
    static bool fromJson(bool& out, const Json& j, const LoadContext&, std::string& err) {
        return fieldjson::readBool(j, out, err);
    }
    static void toJson(const bool& v, Json& out) { fieldjson::writeBool(out, v); }
    static bool fromValue(bool& out, const Value& v, std::string& err) {
        if (!valueToBool(v, out)) { err = "expected true or false"; return false; }
        return true;
    }
    static Value toValue(const bool& v) { return v; }
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* kind = "string";
    static bool fromJson(std::string& out, const Json& j, const LoadContext&, std::string& err) {
        if (!fieldjson::isText(j, out)) { err = "expected a text"; return false; }
        return true;
    }
    static void toJson(const std::string& v, Json& out) { fieldjson::writeText(out, v); }
    static bool fromValue(std::string& out, const Value& v, std::string&) {
        out = valueToString(v);
        return true;
    }
    static Value toValue(const std::string& v) { return v; }
};

template <int N>
struct VecTraits {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool fromJson(V& out, const Json& j, const LoadContext&, std::string& err) {
        float f[N];
        if (!fieldjson::readFloats(j, N, f, err)) return false;
        for (int i = 0; i < N; ++i) out[i] = f[i];
        return true;
    }
    static void toJson(const V& v, Json& out) {
        float f[N];
        for (int i = 0; i < N; ++i) f[i] = v[i];
        fieldjson::writeFloats(out, N, f);
    }
    static bool fromValue(V& out, const Value& v, std::string& err) {
        // "x,y,z" text form.
        const std::string s = valueToString(v);
        size_t pos = 0;
        for (int i = 0; i < N; ++i) {
            size_t next = s.find(',', pos);
            const std::string part = s.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
            char* end = nullptr;
            const double d = std::strtod(part.c_str(), &end);
            if (part.empty() || *end != '\0') {
                err = "expected " + std::to_string(N) + " numbers separated by commas";
                return false;
            }
            if (!doubleToFloat(d, out[i])) { err = "number out of range: " + part; return false; }
            if (next == std::string::npos && i + 1 < N) { err = "expected " + std::to_string(N) + " numbers"; return false; }
            pos = next + 1;
        }
        return true;
    }
    static Value toValue(const V& v) {
        std::string s;
        for (int i = 0; i < N; ++i) { if (i) s += ","; s += valueToString(static_cast<double>(v[i])); }
        return s;
    }
};
template <> struct FieldTraits<Vec2> : VecTraits<2> { static constexpr const char* kind = "vec2"; };
template <> struct FieldTraits<Vec3> : VecTraits<3> { static constexpr const char* kind = "vec3"; };
template <> struct FieldTraits<Vec4> : VecTraits<4> { static constexpr const char* kind = "vec4"; };

template <>
struct FieldTraits<SceneObject> {
    static constexpr const char* kind = "object";
    static bool fromJson(SceneObject& out, const Json& j, const LoadContext& ctx, std::string& err) {
        return fieldjson::readObject(j, ctx, out, err);
    }
    static void toJson(const SceneObject& v, Json& out) { fieldjson::writeObject(out, v); }
    static bool fromValue(SceneObject&, const Value&, std::string& err) { err = "object references cannot be set from text"; return false; }
    static Value toValue(const SceneObject& v) { return v ? Value(v.path()) : Value(std::string("none")); }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* kind = "component";
    static bool fromJson(Ref<T>& out, const Json& j, const LoadContext& ctx, std::string& err) {
        SceneObject o;
        std::string path;
        if (!fieldjson::readObjectPath(j, ctx, T::kTypeName, o, path, err)) return false;
        if (!o) { out = nullptr; return true; }
        T* c = o.getComponent<T>();
        if (!c) { err = "object " + path + " has no " + T::kTypeName; return false; }
        out = c;
        return true;
    }
    static void toJson(const Ref<T>& v, Json& out) { fieldjson::writeObject(out, v ? v.object() : SceneObject()); }
    static bool fromValue(Ref<T>&, const Value&, std::string& err) { err = "component references cannot be set from text"; return false; }
    static Value toValue(const Ref<T>& v) { return v ? Value(v.object().path()) : Value(std::string("none")); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr const char* kind = "array";
    static bool fromJson(std::vector<E>& out, const Json& j, const LoadContext& ctx, std::string& err) {
        size_t size = 0;
        if (!fieldjson::readArray(j, size, err)) return false;
        out.clear();
        out.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            E e{};
            if (!FieldTraits<E>::fromJson(e, fieldjson::element(j, i), ctx, err)) { err = "entry " + std::to_string(i) + ": " + err; return false; }
            out.push_back(std::move(e));
        }
        return true;
    }
    static void toJson(const std::vector<E>& v, Json& out) {
        fieldjson::writeArray(out);
        for (const auto& e : v) FieldTraits<E>::toJson(e, fieldjson::append(out));
    }
    static bool fromValue(std::vector<E>&, const Value&, std::string& err) { err = "arrays cannot be set from text"; return false; }
    static Value toValue(const std::vector<E>& v) { return static_cast<int64_t>(v.size()); }
};

// Writes one field's dump form: `save(c)` gives it as JSON to the code that includes the JSON
// library (reflection.cpp makes the value), while registration only stores the writer.
class FieldSaver {
public:
    using Writer = std::function<void(const Component*, Json&)>;
    FieldSaver() = default;
    template <class F>
        requires std::is_invocable_r_v<void, F, const Component*, Json&>
    FieldSaver(F f) : write_(std::move(f)) {}
    explicit operator bool() const { return static_cast<bool>(write_); }
    Json operator()(const Component* c) const;
    void operator()(const Component* c, Json& out) const { write_(c, out); }

private:
    Writer write_;
};

// One registered field (or process-wide value, or computed property) of a type.
struct FieldInfo {
    std::string name;
    std::string kind;
    bool isStatic = false;   // a process-wide value: no component needed
    bool inScene = true;     // settable from a scene file
    std::function<bool(Component*, const Json&, const LoadContext&, std::string&)> load;
    FieldSaver save;
    std::function<bool(Component*, const Value&, std::string&)> set;
    std::function<Value(const Component*)> get;
    // Element access for array fields: entry i as an object (for "Type.field[i]" selectors).
    std::function<SceneObject(const Component*, int)> objectAt;
    std::function<int(const Component*)> size;
};

enum class ArgKind { None, Int, Float, String };

// arg tells callers which argument the method takes; call does the conversion from Value itself,
// and ignores the Value for ArgKind::None.
struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component*, const Value&)> call;
};

class TypeInfo {
public:
    std::string name;
    std::type_index cppType = typeid(void);
    // Empty for abstract types and types without a default constructor. The scene loader reports
    // such a type as unknown, so it can serve as a base but not appear in a scene.
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component*)> isInstance;
    uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Returns null when no field has this name. buildScene uses the result untested because
    // checkObject has already looked up the same names during parsing.
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

namespace detail {
// Catch-all for types that hold no object, such as numbers and text: it lets field() call asObject
// on any member type and get a null object. The overloads below are better matches for objects,
// Refs and component pointers.
template <class T> SceneObject asObject(const T&) { return SceneObject(); }
inline SceneObject asObject(const SceneObject& o) { return o; }
template <class C> SceneObject asObject(const Ref<C>& r) { return r.object(); }
template <class C> SceneObject asObject(C* const& c) { return c ? c->object() : SceneObject(); }
} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A designer-set field.
    template <class F>
    TypeBuilder& field(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<F>::kind;
        f.load = [member](Component* c, const Json& j, const LoadContext& ctx, std::string& err) {
            return FieldTraits<F>::fromJson(static_cast<T*>(c)->*member, j, ctx, err);
        };
        f.save = [member](const Component* c, Json& out) { FieldTraits<F>::toJson(static_cast<const T*>(c)->*member, out); };
        f.set = [member](Component* c, const Value& v, std::string& err) {
            return FieldTraits<F>::fromValue(static_cast<T*>(c)->*member, v, err);
        };
        f.get = [member](const Component* c) { return FieldTraits<F>::toValue(static_cast<const T*>(c)->*member); };
        if constexpr (requires(F v) { v.size(); v[0]; typename F::value_type; }) {
            if constexpr (!std::is_same_v<F, std::string>) {
                f.objectAt = [member](const Component* c, int i) {
                    const auto& arr = static_cast<const T*>(c)->*member;
                    return (i >= 0 && i < static_cast<int>(arr.size())) ? detail::asObject(arr[i]) : SceneObject();
                };
                f.size = [member](const Component* c) { return static_cast<int>((static_cast<const T*>(c)->*member).size()); };
            }
        } else {
            f.objectAt = [member](const Component* c, int) { return detail::asObject(static_cast<const T*>(c)->*member); };
        }
        add(std::move(f));
        return *this;
    }

    // A field the code sets (not in scene files), still visible to dumps and scenarios.
    template <class F>
    TypeBuilder& state(const char* name, F T::*member) {
        field(name, member);
        info_.fields.back().inScene = false;
        return *this;
    }

    // A process-wide value owned by this type.
    template <class F>
    TypeBuilder& global(const char* name, F* variable) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<F>::kind;
        f.isStatic = true;
        f.inScene = false;
        f.save = [variable](const Component*, Json& out) { FieldTraits<F>::toJson(*variable, out); };
        f.set = [variable](Component*, const Value& v, std::string& err) { return FieldTraits<F>::fromValue(*variable, v, err); };
        f.get = [variable](const Component*) { return FieldTraits<F>::toValue(*variable); };
        if constexpr (std::is_same_v<F, SceneObject> || requires(F v) { v.object(); } || std::is_pointer_v<F>) {
            f.objectAt = [variable](const Component*, int) { return detail::asObject(*variable); };
        }
        add(std::move(f));
        return *this;
    }

    // A computed value with a getter and an optional setter.
    template <class F>
    TypeBuilder& property(const char* name, std::function<F(const T&)> getter, std::function<void(T&, F)> setter = {}) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<F>::kind;
        f.inScene = false;
        f.save = [getter](const Component* c, Json& out) { FieldTraits<F>::toJson(getter(*static_cast<const T*>(c)), out); };
        f.get = [getter](const Component* c) { return FieldTraits<F>::toValue(getter(*static_cast<const T*>(c))); };
        if (setter) {
            f.set = [setter](Component* c, const Value& v, std::string& err) {
                F tmp{};
                if (!FieldTraits<F>::fromValue(tmp, v, err)) return false;
                setter(*static_cast<T*>(c), tmp);
                return true;
            };
        }
        add(std::move(f));
        return *this;
    }

    TypeBuilder& method(const char* name, void (T::*fn)()) {
        add(MethodInfo{name, ArgKind::None, [fn](Component* c, const Value&) { (static_cast<T*>(c)->*fn)(); }});
        return *this;
    }
    // An operation with an answer: a button, an animation event or a delayed call runs it for what
    // it does and drops the answer.
    TypeBuilder& method(const char* name, bool (T::*fn)()) {
        add(MethodInfo{name, ArgKind::None, [fn](Component* c, const Value&) { (void)(static_cast<T*>(c)->*fn)(); }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(int)) {
        add(MethodInfo{name, ArgKind::Int, [fn](Component* c, const Value& v) {
            int64_t i = 0;
            double d = 0;
            if (!valueToInt(v, i) && valueToDouble(v, d)) i = static_cast<int64_t>(d);
            (static_cast<T*>(c)->*fn)(static_cast<int>(i));
        }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(float)) {
        add(MethodInfo{name, ArgKind::Float, [fn](Component* c, const Value& v) {
            double d = 0;
            valueToDouble(v, d);
            (static_cast<T*>(c)->*fn)(static_cast<float>(d));
        }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(const std::string&)) {
        add(MethodInfo{name, ArgKind::String, [fn](Component* c, const Value& v) {
            (static_cast<T*>(c)->*fn)(std::holds_alternative<std::monostate>(v) ? std::string() : valueToString(v));
        }});
        return *this;
    }

    // Inherit the fields and methods of a registered base type.
    template <class B>
    TypeBuilder& base();

private:
    void add(FieldInfo f);
    void add(MethodInfo m);
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    // Registers T under T::kTypeName with T::reflect. Registering twice is harmless.
    // A loader thread looks types up while the main thread may register one (code adding a
    // component of a type no scene used yet), so the type is published only once complete.
    template <class T>
    const TypeInfo& add() {
        // A type already registered returns at once, without running T::reflect again.
        if (const TypeInfo* existing = find(typeid(T))) return *existing;
        auto info = std::make_unique<TypeInfo>();
        info->name = T::kTypeName;
        info->cppType = typeid(T);
        info->hooks = hooksOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->create = [] { return std::unique_ptr<Component>(new T()); };
        // dynamic_cast makes this true for types derived from T as well, and false for a null
        // pointer.
        info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        // The builder writes to an entry no other thread can see yet, so add() holds no lock
        // around T::reflect. That also lets base<B>() call add<B>() from inside it.
        TypeBuilder<T> b(*info);
        T::reflect(b);
        return insert(std::move(info));
    }

    // Unlike add(), this does not register: it returns null for a type not yet known.
    template <class T>
    const TypeInfo* get() const { return find(typeid(T)); }
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    std::vector<const TypeInfo*> all() const;

private:
    // Returns the registered entry (an earlier one of the same C++ type wins).
    const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    // Together with std::equal_to<>, lets byName_ be searched with a string_view without building
    // a std::string for each lookup.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::shared_mutex mutex_;
    // Owns the entries. Each sits in its own allocation, so the pointers in both maps and those
    // given to callers stay valid when the vector grows.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Registers B if needed, then copies its entries into T. Call it before T's own field() and
// method() calls: entries with equal names replace earlier ones, so a later base() would put B's
// version back over T's.
template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
    const TypeInfo& b = TypeRegistry::instance().add<B>();
    for (const auto& f : b.fields) add(f);
    for (const auto& m : b.methods) add(m);
    return *this;
}

template <class T>
void TypeBuilder<T>::add(FieldInfo f) {
    // An entry of the same name is overwritten in place and keeps its position. If B lists "a",
    // "b" and T then declares its own "a", the order stays "a", "b".
    for (auto& e : info_.fields)
        if (e.name == f.name) { e = std::move(f); return; }
    info_.fields.push_back(std::move(f));
}
template <class T>
void TypeBuilder<T>::add(MethodInfo m) {
    // Only the name is compared, not the argument kind, so a type cannot offer two methods of one
    // name with different arguments: the last one registered stays.
    for (auto& e : info_.methods)
        if (e.name == m.name) { e = std::move(m); return; }
    info_.methods.push_back(std::move(m));
}

// Inside a component class: its registered name.
#define LL_COMPONENT(Name) \
public:                    \
    static constexpr const char* kTypeName = #Name;

// SceneObject's templates that register the type on first use (getComponent<T> and the other
// lookups are in world.h).
template <class T>
T* SceneObject::addComponent() const {
    if (!checked("addComponent")) return nullptr;
    const TypeInfo& type = TypeRegistry::instance().add<T>();
    return static_cast<T*>(World::instance().addComponent(*this, std::unique_ptr<Component>(new T()), &type));
}

// Convenience for game code.
template <class T>
T* findObjectOfType(bool includeInactive = false) {
    const TypeInfo* t = TypeRegistry::instance().get<T>();
    if (!t) return nullptr;
    return static_cast<T*>(World::instance().findComponent(*t, includeInactive));
}

} // namespace ll
