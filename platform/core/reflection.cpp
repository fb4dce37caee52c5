/*
 * Finds registered types by name or C++ type, and their fields and methods by scanning for the
 * first matching name. types_ owns each TypeInfo on the heap while both maps hold raw pointers,
 * which stay valid as the vector grows. Lookups share the lock; insertion holds it alone.
 */
#include "platform/core/reflection.h"

#include <mutex>

namespace ll {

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

// Built on first call, so code running during static initialisation can already use it.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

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

const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    std::unique_lock lock(mutex_);
    // reflect() of the type may already have registered it (a base registering a derived type).
    if (auto it = byType_.find(info->cppType); it != byType_.end()) return *it->second;
    // Both maps must be filled before the move below, which leaves info null.
    byName_[info->name] = info.get();
    byType_[info->cppType] = info.get();
    types_.push_back(std::move(info));
    return *types_.back();
}

} // namespace ll
