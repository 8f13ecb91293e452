/*
 * Turns JSON values from a scene file into typed C++ fields, choosing the reader at compile time
 * by the field's type. Containers and records call FieldCodec again for their elements, and
 * references go through the id maps in LoadContext. Readers check the kind of the JSON value first
 * and report a mismatch with ctx.Fail, which throws, so the code after a check can rely on it.
 * Nested readers extend ctx.field on the way down and restore it afterwards, so an error names the
 * nested element, such as 'points[2].x'.
 */
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Object.h"

namespace engine {

// Names of an enum's values for scene files: specialise with a static
// `std::vector<std::pair<const char*, E>> Get()`. Without it, enums are read as integers.
template <class E>
struct EnumNames;

// How a scene file's JSON value is read into a field of type T. Layers above the scene
// (sprites, fonts, audio clips, records) add their own specialisations.
template <class T>
struct FieldCodec {
    static void Read(const nlohmann::json& v, T& out, LoadContext& ctx) {
        // bool also counts as integral, so it must be tested before the integer branch.
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) ctx.Fail("expected true or false");
            out = v.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            ReadEnum(v, out, ctx);
        } else if constexpr (std::is_integral_v<T>) {
            if (!v.is_number_integer()) ctx.Fail("expected an integer");
            // The parser stores non-negative integers as unsigned and negative ones as signed, so
            // the two are range-checked apart. For a std::uint8_t, 300 fails here against the
            // maximum 255, and -1 fails below against the minimum 0.
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) ctx.Fail("integer out of range");
                out = static_cast<T>(u);
            } else {
                auto i = v.get<std::int64_t>();
                // The maximum is compared as unsigned only when i is positive, since a negative i
                // would turn into a huge number.
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                    ctx.Fail("integer out of range");
                out = static_cast<T>(i);
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!v.is_number()) ctx.Fail("expected a number");
            out = v.get<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) ctx.Fail("expected a string");
            out = v.get<std::string>();
        } else {
            // The condition depends on T, so it fails only when this branch is instantiated, not
            // for supported types.
            static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
        }
    }

private:
    static void ReadEnum(const nlohmann::json& v, T& out, LoadContext& ctx) {
        if (v.is_number_integer()) {
            out = static_cast<T>(v.get<std::int64_t>());
            return;
        }
        // Drops out when EnumNames is not specialised for T, so such an enum rejects strings at
        // the last Fail.
        if constexpr (requires { EnumNames<T>::Get(); }) {
            if (v.is_string()) {
                for (const auto& [name, value] : EnumNames<T>::Get())
                    if (v.get<std::string>() == name) {
                        out = value;
                        return;
                    }
                ctx.Fail("unknown enum value '" + v.get<std::string>() + "'");
            }
        }
        ctx.Fail("expected an enum value");
    }
};

namespace scene_detail {
inline float Number(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number");
    return v.get<float>();
}
// [a, b, ...] or {"x": a, ...}
inline std::vector<float> Components(const nlohmann::json& v, const char* const* keys, std::size_t n, LoadContext& ctx) {
    // Entries the file leaves out stay 0: [1, 2] read as a Vector3 gives z = 0, and {"y": 3} gives
    // (0, 3, 0).
    std::vector<float> out(n, 0.0f);
    if (v.is_array()) {
        if (v.size() < 2 || v.size() > n) ctx.Fail("expected an array of 2 to " + std::to_string(n) + " numbers");
        for (std::size_t i = 0; i < v.size(); ++i) out[i] = Number(v[i], ctx);
    } else if (v.is_object()) {
        for (std::size_t i = 0; i < n; ++i)
            if (v.contains(keys[i])) out[i] = Number(v[keys[i]], ctx);
    } else {
        ctx.Fail("expected a vector");
    }
    return out;
}
}  // namespace scene_detail

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& v, Vector2& out, LoadContext& ctx) {
        static const char* keys[] = {"x", "y"};
        auto c = scene_detail::Components(v, keys, 2, ctx);
        out = {c[0], c[1]};
    }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& v, Vector3& out, LoadContext& ctx) {
        static const char* keys[] = {"x", "y", "z"};
        auto c = scene_detail::Components(v, keys, 3, ctx);
        out = {c[0], c[1], c[2]};
    }
};

// "#RRGGBB", "#RRGGBBAA", [r, g, b(, a)] in 0..1, or {"r":..,"g":..,"b":..,"a":..}.
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& v, Color& out, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) ctx.Fail("expected a list");
        // Kept so that each index is added to the list's own name, not to the previous element's:
        // 'points[0]', then 'points[1]'.
        std::string field = ctx.field;
        out.clear();
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            // Each item starts value-initialised, so record fields absent from the JSON keep their
            // defaults.
            T item{};
            FieldCodec<T>::Read(v[i], item, ctx);
            out.push_back(std::move(item));
        }
        ctx.field = field;
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const nlohmann::json& v, std::array<T, N>& out, LoadContext& ctx) {
        // The length must match exactly. Elements are read in place, so a record element keeps the
        // values it already had for absent fields.
        if (!v.is_array() || v.size() != N) ctx.Fail("expected a list of " + std::to_string(N));
        std::string field = ctx.field;
        for (std::size_t i = 0; i < N; ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<T>::Read(v[i], out[i], ctx);
        }
        ctx.field = field;
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void Read(const nlohmann::json& v, std::map<std::string, T>& out, LoadContext& ctx) {
        if (!v.is_object()) ctx.Fail("expected a map (JSON object)");
        std::string field = ctx.field;
        out.clear();
        for (auto it = v.begin(); it != v.end(); ++it) {
            ctx.field = field + "." + it.key();
            T item{};
            FieldCodec<T>::Read(it.value(), item, ctx);
            out.emplace(it.key(), std::move(item));
        }
        ctx.field = field;
    }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Read(const nlohmann::json& v, Ref<GameObject>& out, LoadContext& ctx) { out = ctx.ResolveObject(v); }
};

template <class T>
T* LoadContext::ResolveComponent(const nlohmann::json& value) {
    if (value.is_null()) return nullptr;
    if (value.is_object() && value.contains("component")) {
        if (!value["component"].is_string()) Fail("expected {\"component\": \"id\"}");
        auto id = value["component"].get<std::string>();
        auto it = components.find(id);
        if (it == components.end()) Fail("no component with id '" + id + "'");
        // The id map holds base pointers; dynamic_cast gives null for a component of another type,
        // and that is reported instead of leaving the reference empty.
        auto* typed = dynamic_cast<T*>(it->second);
        if (!typed) Fail("component '" + id + "' is not of the field's type");
        return typed;
    }
    // Without a "component" key the value names an object, and its first component of type T that
    // is not pending destruction is taken.
    GameObject* object = ResolveObject(value);
    auto* found = object->GetComponent<T>();
    if (!found) Fail("object '" + object->name() + "' has no component of the field's type");
    return found;
}

// The constraint keeps this apart from Ref<GameObject>, which is not a component and has its own
// specialisation above.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx) { out = ctx.ResolveComponent<T>(v); }
};

// A plain record with a static Reflect(RecordBuilder<T>&), read from a JSON object.
template <class T>
class RecordBuilder {
public:
    RecordBuilder(const nlohmann::json& v, T& out, LoadContext& ctx) : v_(v), out_(out), ctx_(ctx) {}
    template <class F>
    RecordBuilder& Field(const char* name, F T::*member) {
        // An absent key leaves the member as it was, so defaults come from the record's own
        // initialisers. A key holding null is still passed to the codec.
        if (v_.contains(name)) {
            std::string field = ctx_.field;
            ctx_.field = field + "." + name;
            FieldCodec<F>::Read(v_[name], out_.*member, ctx_);
            ctx_.field = field;
        }
        return *this;
    }

private:
    // The builder only borrows these; it lives within a single FieldCodec Read call.
    const nlohmann::json& v_;
    T& out_;
    LoadContext& ctx_;
};

// Chosen over the primary template for a T whose static Reflect accepts a builder, because it is
// the more constrained match.
template <class T>
    requires requires(RecordBuilder<T>& b) { T::Reflect(b); }
struct FieldCodec<T> {
    static void Read(const nlohmann::json& v, T& out, LoadContext& ctx) {
        if (!v.is_object()) ctx.Fail("expected a record (JSON object)");
        RecordBuilder<T> builder(v, out, ctx);
        T::Reflect(builder);
    }
};

}  // namespace engine
