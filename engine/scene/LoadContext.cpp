/*
 * Turns references in scene JSON into objects and asset paths, and builds the messages for load
 * errors. Lookups rely on the objects map being filled beforehand, and messages on file, object,
 * component and field being kept up to date during the load.
 */
#include "engine/scene/LoadContext.h"

#include "engine/scene/Assets.h"

namespace engine {

std::string LoadContext::Where() const {
    // Parts that are not set are left out, as in: scene 'a.json', object 'door', field 'size'.
    std::string w = "scene '" + file + "'";
    if (!object.empty()) w += ", object '" + object + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::Fail(const std::string& problem) const { throw SceneError(Where() + ": " + problem); }

GameObject* LoadContext::ResolveObject(const nlohmann::json& value) {
    if (value.is_null()) return nullptr;
    std::string id;
    // Fail never returns, so id is set whenever the lookup below is reached.
    if (value.is_string()) id = value.get<std::string>();
    else if (value.is_object() && value.contains("object") && value["object"].is_string())
        id = value["object"].get<std::string>();
    else Fail("expected an object reference (\"id\" or {\"object\": \"id\"})");
    auto it = objects.find(id);
    if (it == objects.end()) Fail("no object with id '" + id + "'");
    return it->second;
}

std::string LoadContext::ResolveAssetPath(const nlohmann::json& value) {
    // null means no asset and gives an empty path, while a value of the wrong kind fails.
    if (value.is_null()) return {};
    std::string rel;
    if (value.is_string()) rel = value.get<std::string>();
    else if (value.is_object() && value.contains("asset") && value["asset"].is_string())
        rel = value["asset"].get<std::string>();
    else Fail("expected an asset path (\"path\" or {\"asset\": \"path\"})");
    auto resolved = Assets::Resolve(rel);
    if (!resolved) Fail("asset path '" + rel + "' leaves the assets folder");
    return *resolved;
}

}  // namespace engine
