#include "engine/scene/AuthoredEvent.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

MethodArg ReadArgument(const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object()) return static_cast<Object*>(ctx.ResolveObject(v));
    ctx.Fail("unsupported call argument");
}

// GameObject.SetActive is callable from scene data like a component method.
const MethodInfo& SetActiveMethod() {
    static const MethodInfo info{"SetActive", 1, nullptr};
    return info;
}

}  // namespace

PersistentCall ReadPersistentCall(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_object() || !v.contains("target") || !v.contains("method") || !v["method"].is_string())
        ctx.Fail("a call needs \"target\" and \"method\"");
    PersistentCall call;
    GameObject* target = ctx.ResolveObject(v["target"]);
    std::string method = v["method"].get<std::string>();
    std::string component = v.contains("component") && v["component"].is_string() ? v["component"].get<std::string>() : "";
    call.label = target->name() + "." + (component.empty() ? "GameObject" : component) + "." + method;
    if (v.contains("argument")) {
        call.hasArgument = true;
        call.argument = ReadArgument(v["argument"], ctx);
    }
    if (component.empty() || component == "GameObject") {
        if (method != "SetActive") ctx.Fail("GameObject has no callable method '" + method + "'");
        call.targetObject = target;
        call.method = &SetActiveMethod();
        return call;
    }
    const ComponentType* type = TypeRegistry::Get().Find(component);
    if (!type) ctx.Fail("unknown component type '" + component + "' in a call");
    Component* found = nullptr;
    for (const auto& c : target->Components())
        if (c->TypeName() == component) {
            found = c.get();
            break;
        }
    if (!found) ctx.Fail("object '" + target->name() + "' has no " + component + " to call");
    call.method = type->Method(method);
    if (!call.method) ctx.Fail(component + " has no callable method '" + method + "'");
    if (call.method->arity == 0 && call.hasArgument) ctx.Fail(call.label + " takes no argument");
    call.target = found;
    return call;
}

void InvokePersistentCall(const PersistentCall& call, const MethodArg& eventArgument) {
    const MethodArg& arg = call.hasArgument ? call.argument : eventArgument;
    if (call.method == &SetActiveMethod()) {
        bool active = false;
        if (GameObject* o = call.targetObject.get(); o && FromMethodArg(arg, active)) o->SetActive(active);
        return;
    }
    Component* target = call.target.get();
    if (!target) return;  // destroyed since the scene was loaded
    if (!call.method->invoke(target, arg)) Log::Error("AuthoredEvent -> argument does not fit " + call.label);
}

}  // namespace engine
