/*
 * Keeps shader properties by name in one list per value type, with setters going through Put and
 * getters through Find. A getter gives its fallback, or a null texture, when the name is absent.
 */
#include "engine/render/Material.h"

namespace engine {

template <class T>
T* Material::Find(std::vector<Property<T>>& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p.value;
    return nullptr;
}

template <class T>
const T* Material::Find(const std::vector<Property<T>>& list, std::string_view name) {
    // The cast selects the non-const overload, which doesn't modify the list; without it this
    // function would call itself forever.
    return Find(const_cast<std::vector<Property<T>>&>(list), name);
}

template <class T>
void Material::Put(std::vector<Property<T>>& list, std::string_view name, T value) {
    // Overwriting an existing entry keeps each name once per list, so Find can stop at its first
    // match.
    if (T* existing = Find(list, name))
        *existing = std::move(value);
    else
        list.push_back({std::string(name), std::move(value)});
}

void Material::SetFloat(std::string_view name, float value) { Put(floats_, name, value); }
float Material::GetFloat(std::string_view name, float fallback) const {
    const float* v = Find(floats_, name);
    return v ? *v : fallback;
}
bool Material::HasFloat(std::string_view name) const { return Find(floats_, name) != nullptr; }

void Material::SetColor(std::string_view name, Color value) { Put(colors_, name, value); }
Color Material::GetColor(std::string_view name, Color fallback) const {
    const Color* v = Find(colors_, name);
    return v ? *v : fallback;
}

void Material::SetTexture(std::string_view name, TexturePtr value) { Put(textures_, name, std::move(value)); }
TexturePtr Material::GetTexture(std::string_view name) const {
    const TexturePtr* v = Find(textures_, name);
    return v ? *v : nullptr;
}

}  // namespace engine
