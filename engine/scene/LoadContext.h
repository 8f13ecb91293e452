#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/SceneError.h"

namespace engine {

class GameObject;
class Component;

// Where a scene load is, for error messages, and the ids it can resolve references against.
class LoadContext {
public:
    std::string file;
    std::string object;
    std::string component;
    std::string field;
    std::map<std::string, GameObject*> objects;      // by object id
    std::map<std::string, Component*> components;    // by component id

    [[noreturn]] void Fail(const std::string& problem) const;
    std::string Where() const;

    // {"object": id} or "id" -> the object; null -> nullptr.
    GameObject* ResolveObject(const nlohmann::json& value);
    // {"component": id} or {"object": id[, "type": name]} -> a component matching `accept`.
    template <class T>
    T* ResolveComponent(const nlohmann::json& value);

    // An asset reference ("path" or {"asset": "path"}), relative to the assets folder, with
    // no way out of it. Empty for null.
    std::string ResolveAssetPath(const nlohmann::json& value);
};

}  // namespace engine
