/*
 * Turns a JSON scene file into live game objects, or into one logged error and no objects.
 * LoadSceneNow clears the old scene and passes a path to LoadSceneFile, which parses the text and
 * has Build work in passes: create the objects, link parents and attach components, fill fields,
 * activate. The LoadContext carries the id tables that references are resolved against and the
 * current object, component and field for error messages. The `created` list outlives Build, so a
 * failure midway can still be undone by its caller.
 */
#include "engine/scene/SceneManager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {
namespace {

// Built on first call, so the folder can be set or read from another file's static initialiser
// too.
std::string& folder() {
    static std::string f = "assets/scenes";
    return f;
}

// A component already attached whose fields are still unread. `fields` points into the parsed
// document and is null when the file gives none, so the document must outlive the list.
struct PendingComponent {
    Component* component;
    const ComponentType* type;
    const nlohmann::json* fields;
    std::string object;
    bool enabled;
};

// Builds the objects inactive first, so that no Awake runs before every field is set; then
// activates them in file order.
void Build(const nlohmann::json& doc, LoadContext& ctx, std::vector<GameObject*>& created) {
    // A const json must not be indexed with a missing key, so here and below each lookup comes
    // after a contains() check.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        ctx.Fail("expected {\"objects\": [...]}");
    const auto& list = doc["objects"];
    std::vector<std::pair<GameObject*, bool>> activation;
    std::vector<PendingComponent> pending;

    // The holder has to be the first entry of `created`: LoadSceneFile destroys created.front() on
    // success and on failure alike.
    GameObject* holder = GameObject::Create("__loading");
    holder->SetActive(false);
    created.push_back(holder);

    for (const auto& o : list) {
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) ctx.Fail("every object needs a \"name\"");
        std::string name = o["name"].get<std::string>();
        ctx.object = name;
        // An id that is not a string becomes empty and fails on the next line. Without an id the
        // name serves, so two objects named "Star" need at least one explicit id.
        std::string id = o.contains("id") ? (o["id"].is_string() ? o["id"].get<std::string>() : "") : name;
        if (id.empty()) ctx.Fail("\"id\" must be a non-empty string");
        if (ctx.objects.count(id)) ctx.Fail("duplicate object id '" + id + "'");
        GameObject* go = GameObject::Create(name, holder);
        created.push_back(go);
        ctx.objects[id] = go;
        bool active = true;
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) ctx.Fail("\"active\" must be true or false");
            active = o["active"].get<bool>();
        }
        // One entry per listed object, in file order; the next loop relies on activation[i]
        // belonging to list[i].
        activation.emplace_back(go, active);
    }
    // Parents, then components, now that every id is known.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& o = list[i];
        GameObject* go = activation[i].first;
        ctx.object = go->name();
        // An explicit null parent means the same as none: the object stays directly under the
        // holder and ends up as a root.
        if (o.contains("parent") && !o["parent"].is_null()) go->SetParent(ctx.ResolveObject(o["parent"]));
        if (!o.contains("components")) continue;
        if (!o["components"].is_array()) ctx.Fail("\"components\" must be a list");
        for (const auto& c : o["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) ctx.Fail("every component needs a \"type\"");
            std::string typeName = c["type"].get<std::string>();
            ctx.component = typeName;
            const ComponentType* type = TypeRegistry::Get().Find(typeName);
            if (!type) ctx.Fail("unknown component type '" + typeName + "'");
            if (!type->create) ctx.Fail("component type '" + typeName + "' cannot be created from a scene");
            // A non-boolean counts as false only until the next line rejects it; testing the kind
            // first keeps get<bool>() from throwing a json exception, which the SceneError handler
            // would not catch.
            bool enabled = !c.contains("enabled") || (c["enabled"].is_boolean() && c["enabled"].get<bool>());
            if (c.contains("enabled") && !c["enabled"].is_boolean()) ctx.Fail("\"enabled\" must be true or false");
            // Attached before its id and fields are checked, so that on an error it goes away with
            // its object.
            Component* component = go->Attach(type->create());
            if (c.contains("id")) {
                if (!c["id"].is_string() || ctx.components.count(c["id"].get<std::string>()))
                    ctx.Fail("component \"id\" must be a unique string");
                ctx.components[c["id"].get<std::string>()] = component;
            }
            const nlohmann::json* fields = c.contains("fields") ? &c["fields"] : nullptr;
            if (fields && !fields->is_object()) ctx.Fail("\"fields\" must be an object");
            pending.push_back({component, type, fields, go->name(), enabled});
        }
        ctx.component.clear();
    }
    // Runs once every component exists, so a field may refer to a component listed later in the
    // file.
    for (auto& p : pending) {
        ctx.object = p.object;
        ctx.component = p.type->name;
        // Set ahead of the `continue` below, so a component without fields still gets its enabled
        // state.
        p.component->SetEnabled(p.enabled);
        if (!p.fields) continue;
        // nlohmann::json keeps object keys sorted, so fields are read in key order, not file
        // order: "color" comes before "alpha" in a file, yet "alpha" is read first.
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            ctx.field = it.key();
            const FieldInfo* field = p.type->Field(it.key());
            if (!field) ctx.Fail("no such field");
            field->read(p.component, it.value(), ctx);
        }
        ctx.field.clear();
    }
    ctx.object.clear();
    ctx.component.clear();
    // Sets only each object's own state for now, since the inactive holder above still keeps the
    // whole tree inactive.
    for (auto& [go, active] : activation) go->SetActive(active);
    // Roots leave the inactive holder in file order, which runs their Awake and OnEnable.
    for (auto& [go, active] : activation)
        if (go->parent() == holder) go->SetParent(nullptr);
}

}  // namespace

void SceneManager::SetSceneFolder(std::string f) { folder() = std::move(f); }
const std::string& SceneManager::SceneFolder() { return folder(); }
// With the default folder, "menu" gives "assets/scenes/menu.scene.json".
std::string SceneManager::ScenePath(const std::string& name) { return folder() + "/" + name + ".scene.json"; }

void SceneManager::LoadScene(const std::string& name) { Runtime::Current().RequestSceneLoad(name); }

// The name is set before loading because Awake and OnEnable run inside the load and may ask for
// the active scene. The old objects are already gone by the time the file is opened, so a bad file
// leaves only those kept across loads.
bool SceneManager::LoadSceneNow(const std::string& name) {
    auto& runtime = Runtime::Current();
    runtime.UnloadSceneObjects();
    runtime.SetActiveSceneName(name);
    return LoadSceneFile(ScenePath(name));
}

// `error` is written only on failure; on success the caller's string keeps its old value.
bool SceneManager::LoadSceneFile(const std::string& path, std::string* error) {
    LoadContext ctx;
    ctx.file = path;
    std::vector<GameObject*> created;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) ctx.Fail("cannot read the file");
        std::stringstream text;
        text << in.rdbuf();
        // The false turns off parse exceptions, so bad JSON comes back as a discarded value and is
        // reported through Fail like other errors.
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded()) ctx.Fail("not valid JSON");
        Build(doc, ctx, created);
        Destroy(created.front());  // the empty holder
        return true;
    } catch (const SceneError& e) {
        Log::Error(std::string("SceneManager -> ") + e.what());
        if (error) *error = e.what();
        // Nothing of a broken scene stays: the holder takes every object made so far with it.
        if (!created.empty()) Destroy(created.front());
        return false;
    }
}

const std::string& SceneManager::GetActiveSceneName() { return Runtime::Current().activeScene(); }

}  // namespace engine
