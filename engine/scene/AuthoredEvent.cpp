/*
 * Turns a call described in JSON into a PersistentCall at load time and runs it when the event
 * fires. Reading resolves the target and narrows the method's overloads, so a wiring mistake is
 * reported through ctx.Fail during loading; invoking only picks among the overloads that remain.
 * The checks rely on Fail not returning, since the code after them uses what they tested. A call
 * that was read has at least one overload, which InvokePersistentCall needs for front().
 */
#include "engine/scene/AuthoredEvent.h"

#include <algorithm>
#include <span>

#include "engine/core/Log.h"

namespace engine {
namespace {

MethodArg ReadArgument(const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_boolean()) return v.get<bool>();
    // Integers are tested before is_number, which accepts them too: 3 stays an integer and 3.0
    // becomes a double.
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object()) return static_cast<Object*>(ctx.ResolveObject(v));
    ctx.Fail("unsupported call argument");
}

// GameObject.SetActive is callable from scene data like a component method.
const MethodInfo& SetActiveMethod() {
    // Serves as a marker: InvokePersistentCall recognises it by address and branches off, so the
    // null entries are not called there.
    static const MethodInfo info{"SetActive", 1, nullptr, nullptr};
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
        call.arguments.push_back(ReadArgument(v["argument"], ctx));
    } else if (v.contains("arguments")) {
        if (!v["arguments"].is_array()) ctx.Fail(call.label + ": \"arguments\" must be a list");
        // Set even for an empty list, so the event's own argument is then not passed on.
        call.hasArgument = true;
        for (const auto& argument : v["arguments"]) call.arguments.push_back(ReadArgument(argument, ctx));
    }
    if (component.empty() || component == "GameObject") {
        if (method != "SetActive") ctx.Fail("GameObject has no callable method '" + method + "'");
        if (call.arguments.size() > 1) ctx.Fail(call.label + " takes one argument");
        call.targetObject = target;
        call.overloads = {&SetActiveMethod()};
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
    call.overloads = type->Methods(method);
    if (call.overloads.empty()) ctx.Fail(component + " has no callable method '" + method + "'");
    if (call.hasArgument) {
        // Fixed arguments choose the overload once, here.
        std::span<const MethodArg> arguments = call.arguments;
        // Where several overloads fit, the first in the order given by Methods wins.
        auto fits = std::find_if(call.overloads.begin(), call.overloads.end(),
                                 [arguments](const MethodInfo* m) { return m->accepts(arguments); });
        if (fits == call.overloads.end())
            ctx.Fail(call.label + " takes no such argument" + (arguments.size() == 1 ? "" : "s"));
        call.overloads = {*fits};
    } else {
        // An event carries at most one argument, so longer overloads could not be filled.
        std::erase_if(call.overloads, [](const MethodInfo* m) { return m->arity > 1; });
        if (call.overloads.empty()) ctx.Fail(call.label + " needs its arguments");
    }
    call.target = found;
    return call;
}

void InvokePersistentCall(const PersistentCall& call, const MethodArg& eventArgument) {
    std::vector<MethodArg> eventArguments;
    if (!std::holds_alternative<std::monostate>(eventArgument)) eventArguments.push_back(eventArgument);
    // The span borrows from call.arguments or the local vector, so both must outlive the
    // invocation.
    std::span<const MethodArg> given = call.hasArgument ? std::span<const MethodArg>(call.arguments) : eventArguments;
    if (call.overloads.front() == &SetActiveMethod()) {
        bool active = false;
        // A destroyed object, a missing argument or one that does not convert to bool leaves the
        // active state unchanged.
        if (GameObject* o = call.targetObject.get(); o && !given.empty() && FromMethodArg(given[0], active))
            o->SetActive(active);
        return;
    }
    Component* target = call.target.get();
    if (!target) return;  // destroyed since the scene was loaded
    // With the event's argument: the overload it fits, else the one without parameters.
    for (const MethodInfo* method : call.overloads)
        if (method->accepts(given)) {
            method->invoke(target, given);
            return;
        }
    // Kept as a second pass so that a parameterless overload listed early does not hide a later
    // one that fits the argument.
    for (const MethodInfo* method : call.overloads)
        if (method->arity == 0) {
            method->invoke(target, {});
            return;
        }
    Log::Error("AuthoredEvent -> argument does not fit " + call.label);
}

}  // namespace engine
