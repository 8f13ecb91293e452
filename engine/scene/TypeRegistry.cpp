/*
 * Keeps component types by name, with a second index from C++ type to that name, so a lookup by
 * type takes two steps. Entries are never removed and map nodes do not move, so pointers returned
 * by Find stay valid.
 */
#include "engine/scene/TypeRegistry.h"

namespace engine {

const FieldInfo* ComponentType::Field(const std::string& n) const {
    // The last one listed wins, so a derived class may re-list a base field.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

std::vector<const MethodInfo*> ComponentType::Methods(const std::string& n) const {
    std::vector<const MethodInfo*> found;
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == n) found.push_back(&*it);
    return found;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// The first registration of a name wins; a repeat is logged and dropped before either index
// changes.
void TypeRegistry::Add(ComponentType type) {
    if (byName_.count(type.name)) {
        Log::Error("TypeRegistry -> component type registered twice: " + type.name);
        return;
    }
    byType_[type.type] = type.name;
    // Copied out first, so the key does not depend on a `type` that is being moved from.
    std::string name = type.name;
    byName_.emplace(std::move(name), std::move(type));
}

const ComponentType* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : Find(it->second);
}

}  // namespace engine
