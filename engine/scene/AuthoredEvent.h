#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/MethodArg.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// One call wired in scene data: a method of a component (or GameObject.SetActive) with
// optional fixed arguments ("argument": one, "arguments": a list); without them the method
// of that name taking no argument or the event's argument is called. Of overloads, the one
// the arguments fit is called.
struct PersistentCall {
    Ref<Component> target;
    Ref<GameObject> targetObject;  // for GameObject.SetActive
    std::vector<const MethodInfo*> overloads;  // the candidates; one when fixed arguments chose it
    bool hasArgument = false;
    std::vector<MethodArg> arguments;
    std::string label;  // "Object.Component.Method", for messages
};

void InvokePersistentCall(const PersistentCall& call, const MethodArg& eventArgument);
PersistentCall ReadPersistentCall(const nlohmann::json& v, LoadContext& ctx);

// A listener list wired in scene data that code invokes (a button's click, a transition's
// begin events). Scene-wired calls run first, then listeners added in code, each in order.
template <class... Args>
class AuthoredEvent {
public:
    static_assert(sizeof...(Args) <= 1, "authored events carry at most one argument");
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        int id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    void AddPersistentCall(PersistentCall call) { persistent_.push_back(std::move(call)); }

    void Invoke(Args... args) const {
        MethodArg eventArg;
        if constexpr (sizeof...(Args) == 1) eventArg = ToMethodArg(args...);
        auto persistent = persistent_;
        for (const auto& call : persistent) InvokePersistentCall(call, eventArg);
        auto listeners = listeners_;
        for (const auto& [id, fn] : listeners) fn(args...);
    }

private:
    std::vector<PersistentCall> persistent_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// [{"target": "objectId", "component": "TypeName", "method": "Name", "argument": value}, ...]
// or with "arguments": [value, ...] for a method of several parameters.
template <class... Args>
struct FieldCodec<AuthoredEvent<Args...>> {
    static void Read(const nlohmann::json& v, AuthoredEvent<Args...>& out, LoadContext& ctx) {
        if (!v.is_array()) ctx.Fail("expected a list of calls");
        std::string field = ctx.field;
        for (std::size_t i = 0; i < v.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            out.AddPersistentCall(ReadPersistentCall(v[i], ctx));
        }
        ctx.field = field;
    }
};

}  // namespace engine
