#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/MethodArg.h"

namespace engine {

class LoadContext;

struct FieldInfo {
    std::string name;
    std::function<void(Component*, const nlohmann::json&, LoadContext&)> read;
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    // Whether these arguments fit the parameters, one each.
    std::function<bool(std::span<const MethodArg>)> accepts;
    // Calls the method; false (and no call) when the arguments do not fit.
    std::function<bool(Component*, std::span<const MethodArg>)> invoke;
};

// What a scene file may say about one component type: how to make it, its authored fields and
// the methods authored events may call.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* Field(const std::string& n) const;
    // The methods of that name, overloads included, the last listed first (so a derived class
    // that lists a method again is asked first).
    std::vector<const MethodInfo*> Methods(const std::string& n) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    void Add(ComponentType type);
    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(const std::type_info& type) const;

private:
    std::map<std::string, ComponentType> byName_;
    std::map<std::type_index, std::string> byType_;
};

template <class T>
struct FieldCodec;

// Given to a component's static Reflect(TypeBuilder<T>&) to list its authored fields and its
// methods that authored events may call.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class F, class Owner>
    TypeBuilder& Field(std::string name, F Owner::*member) {
        type_.fields.push_back({std::move(name), [member](Component* c, const nlohmann::json& v, LoadContext& ctx) {
                                    FieldCodec<F>::Read(v, static_cast<T*>(c)->*member, ctx);
                                }});
        return *this;
    }

    // Lists a method authored events may call. Overloads share their name; a call takes the
    // one its arguments fit, asking the last listed first.
    template <class R, class Owner, class... A>
    TypeBuilder& Method(std::string name, R (Owner::*method)(A...)) {
        using Values = std::tuple<std::decay_t<A>...>;
        auto convert = [](std::span<const MethodArg> args, Values& values) {
            return args.size() == sizeof...(A) && [&]<std::size_t... I>(std::index_sequence<I...>) {
                return (FromMethodArg(args[I], std::get<I>(values)) && ...);
            }(std::index_sequence_for<A...>{});
        };
        type_.methods.push_back({std::move(name), static_cast<int>(sizeof...(A)),
                                 [convert](std::span<const MethodArg> args) {
                                     Values values{};
                                     return convert(args, values);
                                 },
                                 [method, convert](Component* c, std::span<const MethodArg> args) {
                                     Values values{};
                                     if (!convert(args, values)) return false;
                                     std::apply([&](auto&... v) { (static_cast<T*>(c)->*method)(v...); }, values);
                                     return true;
                                 }});
        return *this;
    }

    // Lists the fields and methods of a registered base class as this type's own.
    template <class Base>
    TypeBuilder& Inherit() {
        TypeBuilder<Base> base(type_);
        Base::Reflect(base);
        return *this;
    }

private:
    template <class>
    friend class TypeBuilder;
    ComponentType& type_;
};

template <class T>
bool RegisterComponent(const char* name) {
    ComponentType type;
    type.name = name;
    type.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) type.create = [] { return std::make_unique<T>(); };
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(type);
        T::Reflect(builder);
    }
    TypeRegistry::Get().Add(std::move(type));
    return true;
}

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// Registers a component type for scene files, once, beside its class (in its .cpp).
#define ENGINE_COMPONENT(Type) \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineRegistered_, __COUNTER__) = ::engine::RegisterComponent<Type>(#Type)
