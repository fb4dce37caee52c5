/*
 * Moves field values between JSON and C++ and keeps the table of reflected types. The read
 * functions return false with a message in err when a value does not fit, whereas isInteger and
 * isText merely answer whether it has that form. The write functions replace whatever their target
 * held. TypeRegistry owns each TypeInfo and finds it by name or C++ type; lookups share its mutex
 * and insert takes it exclusively.
 */
#include "platform/core/reflection.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace ll {

namespace fieldjson {

bool readInt(const Json& j, double lo, double hi, int64_t& out, std::string& err) {
    // A float with no fraction counts as an integer: 3.0 is accepted, 3.5 is not.
    if (!j.is_number_integer() && !(j.is_number_float() && std::floor(j.get<double>()) == j.get<double>())) {
        err = "expected an integer";
        return false;
    }
    const double d = j.get<double>();
    if (d < lo || d > hi) {
        err = "integer out of range";
        return false;
    }
    // An integer is read again as int64_t instead of taken from d, because a double drops low
    // digits above 2^53: 9007199254740993 would become 9007199254740992.
    out = j.is_number_integer() ? j.get<int64_t>() : static_cast<int64_t>(d);
    return true;
}

bool isInteger(const Json& j, int64_t& out) {
    if (!j.is_number_integer()) return false;
    out = j.get<int64_t>();
    return true;
}

bool readNumber(const Json& j, double& out, std::string& err) {
    if (!j.is_number()) { err = "expected a number"; return false; }
    out = j.get<double>();
    return true;
}

bool readBool(const Json& j, bool& out, std::string& err) {
    if (!j.is_boolean()) { err = "expected true or false"; return false; }
    out = j.get<bool>();
    return true;
}

bool isText(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

// The array must hold exactly n numbers. Values are stored as they are checked, so a failure at
// the third element leaves the first two already written to out.
bool readFloats(const Json& j, int n, float* out, std::string& err) {
    const std::string expected = "expected an array of " + std::to_string(n) + " numbers";
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) { err = expected; return false; }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) { err = expected; return false; }
        if (!doubleToFloat(j[i].get<double>(), out[i])) { err = "number out of range"; return false; }
    }
    return true;
}

// Null is a valid value and means no object. A path that does not resolve is an error, and out is
// then already overwritten with the empty result.
bool readObject(const Json& j, const LoadContext& ctx, SceneObject& out, std::string& err) {
    if (j.is_null()) { out = SceneObject(); return true; }
    if (!j.is_string()) { err = "expected an object path"; return false; }
    out = ctx.resolve(j.get_ref<const std::string&>());
    if (!out) { err = "no object at path " + j.get_ref<const std::string&>(); return false; }
    return true;
}

// Hands back the path along with the object, so the caller still has the text after resolving it.
// Null succeeds with an empty object and leaves path as it was.
bool readObjectPath(const Json& j, const LoadContext& ctx, const char* typeName, SceneObject& object,
                    std::string& path, std::string& err) {
    object = SceneObject();
    if (j.is_null()) return true;
    if (!j.is_string()) { err = "expected the path of an object with a " + std::string(typeName); return false; }
    path = j.get_ref<const std::string&>();
    object = ctx.resolve(path);
    if (!object) { err = "no object at path " + path; return false; }
    return true;
}

bool readArray(const Json& j, size_t& size, std::string& err) {
    if (!j.is_array()) { err = "expected an array"; return false; }
    size = j.size();
    return true;
}

// Does no bounds check: i must be below the size readArray gave. The reference points into j and
// lasts no longer than j does.
const Json& element(const Json& j, size_t i) { return j[i]; }

void writeNull(Json& out) { out = nullptr; }
void writeInt(Json& out, int64_t v) { out = v; }
void writeUnsigned(Json& out, uint64_t v) { out = v; }
void writeNumber(Json& out, double v) { out = v; }
void writeBool(Json& out, bool v) { out = v; }
void writeText(Json& out, const std::string& v) { out = v; }

void writeFloats(Json& out, int n, const float* v) {
    out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back(v[i]);
}

// An empty object is written as null, which readObject turns back into an empty object.
void writeObject(Json& out, SceneObject o) {
    if (o) out = o.path();
    else out = nullptr;
}

void writeArray(Json& out) { out = Json::array(); }

// Adds a null slot for the caller to fill in place. Fill it before the next append, since growing
// the array can move its elements and leave the reference dangling.
Json& append(Json& array) {
    array.push_back(nullptr);
    return array.back();
}

} // namespace fieldjson

Json FieldSaver::operator()(const Component* c) const {
    Json out;
    write_(c, out);
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Built on the first call, so types can be registered during static initialisation whatever order
// the files start in.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

// The lock covers just the lookup. The returned pointer stays good afterwards because insert adds
// entries without moving or replacing the TypeInfo objects.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    std::shared_lock lock(mutex_);
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::shared_lock lock(mutex_);
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// The first registration of a C++ type wins: a second one is discarded and the existing entry
// returned, so pointers already handed out keep their meaning.
const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    std::unique_lock lock(mutex_);
    // reflect() of the type may already have registered it (a base registering a derived type).
    if (auto it = byType_.find(info->cppType); it != byType_.end()) return *it->second;
    // The maps take raw pointers before the move into types_; moving a unique_ptr leaves the
    // object's address unchanged.
    byName_[info->name] = info.get();
    byType_[info->cppType] = info.get();
    types_.push_back(std::move(info));
    return *types_.back();
}

} // namespace ll
