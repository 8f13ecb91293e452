#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/Dictionary.h"
#include "engine/json/Json.h"
#include "engine/json/JsonReadError.h"
#include "engine/json/JsonWriter.h"

namespace engine {

// How one C++ type is written to and read from JSON. Specialised below for bools, integers,
// enums (as their number), floats, strings, lists, string-keyed dictionaries, raw documents
// and records declared with SNORTLOCK_JSON_RECORD. An unsupported type does not compile.
template <class T>
struct JsonCodec;

// Reads value into out. JSON null, like an absent member, leaves out as it is.
template <class T>
bool ReadJsonValue(const Json& value, T& out, JsonReadError& error) {
    return value.is_null() || JsonCodec<T>::Read(value, out, error);
}

template <class T>
void WriteJsonValue(JsonWriter& writer, const T& value) {
    JsonCodec<T>::Write(writer, value);
}

template <>
struct JsonCodec<bool> {
    static void Write(JsonWriter& w, bool value) { w.Bool(value); }
    static bool Read(const Json& j, bool& out, JsonReadError& error) {
        if (!j.is_boolean()) return error.Fail("a boolean", j);
        out = j.get<bool>();
        return true;
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonCodec<T> {
    static void Write(JsonWriter& w, T value) {
        if constexpr (std::is_signed_v<T>)
            w.Int(value);
        else
            w.UInt(value);
    }
    // A whole number written with a fraction part ("3.0") is accepted; anything out of range is not.
    static bool Read(const Json& j, T& out, JsonReadError& error) {
        if (j.is_number_unsigned()) return Fits(j.get<std::uint64_t>(), out, j, error);
        if (j.is_number_integer()) return Fits(j.get<std::int64_t>(), out, j, error);
        if (j.is_number_float()) {
            double d = j.get<double>();
            constexpr double kExact = 9007199254740992.0;  // 2^53: beyond it doubles skip integers
            if (std::trunc(d) == d && std::abs(d) <= kExact) return Fits(static_cast<std::int64_t>(d), out, j, error);
        }
        return error.Fail(Expected(), j);
    }

private:
    template <class N>
    static bool Fits(N n, T& out, const Json& j, JsonReadError& error) {
        if (!std::in_range<T>(n)) return error.Fail(Expected(), j);
        out = static_cast<T>(n);
        return true;
    }
    static std::string Expected() {
        return std::string(std::is_signed_v<T> ? "a " : "an unsigned ") + std::to_string(sizeof(T) * 8) + "-bit integer";
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct JsonCodec<T> {
    static void Write(JsonWriter& w, T value) {
        if constexpr (std::is_same_v<T, float>)
            w.Float(value);
        else
            w.Double(static_cast<double>(value));
    }
    static bool Read(const Json& j, T& out, JsonReadError& error) {
        if (j.is_number()) {
            out = static_cast<T>(j.get<double>());
            return true;
        }
        // The writer's text for the values JSON has no number for.
        if (j.is_string()) {
            const auto& text = j.get_ref<const std::string&>();
            constexpr T kInfinity = std::numeric_limits<T>::infinity();
            if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
                out = text == "NaN" ? std::numeric_limits<T>::quiet_NaN() : text == "Infinity" ? kInfinity : -kInfinity;
                return true;
            }
        }
        return error.Fail("a number", j);
    }
};

template <class T>
    requires std::is_enum_v<T>
struct JsonCodec<T> {
    using Number = std::underlying_type_t<T>;
    static void Write(JsonWriter& w, T value) { JsonCodec<Number>::Write(w, static_cast<Number>(value)); }
    static bool Read(const Json& j, T& out, JsonReadError& error) {
        Number n{};
        if (!JsonCodec<Number>::Read(j, n, error)) return false;
        out = static_cast<T>(n);
        return true;
    }
};

template <>
struct JsonCodec<std::string> {
    static void Write(JsonWriter& w, const std::string& value) { w.String(value); }
    static bool Read(const Json& j, std::string& out, JsonReadError& error) {
        if (!j.is_string()) return error.Fail("a string", j);
        out = j.get_ref<const std::string&>();
        return true;
    }
};

template <>
struct JsonCodec<Json> {
    static void Write(JsonWriter& w, const Json& value) { w.Value(value); }
    static bool Read(const Json& j, Json& out, JsonReadError&) {
        out = j;
        return true;
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static void Write(JsonWriter& w, const std::vector<T>& list) {
        w.BeginArray();
        for (const T& item : list) WriteJsonValue<T>(w, item);
        w.EndArray();
    }
    static bool Read(const Json& j, std::vector<T>& out, JsonReadError& error) {
        if (!j.is_array()) return error.Fail("a list", j);
        out.clear();
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item{};
            if (!ReadJsonValue(j[i], item, error)) {
                error.WithinIndex(i);
                return false;
            }
            out.push_back(std::move(item));
        }
        return true;
    }
};

template <class V>
struct JsonCodec<Dictionary<std::string, V>> {
    static void Write(JsonWriter& w, const Dictionary<std::string, V>& dictionary) {
        w.BeginObject();
        for (const auto& [key, value] : dictionary) {
            w.Key(key);
            WriteJsonValue<V>(w, value);
        }
        w.EndObject();
    }
    static bool Read(const Json& j, Dictionary<std::string, V>& out, JsonReadError& error) {
        if (!j.is_object()) return error.Fail("an object", j);
        out.Clear();
        const auto& members = j.get_ref<const Json::object_t&>();
        out.Reserve(members.size());
        for (const auto& [key, value] : members) {
            if (!ReadJsonValue(value, out[key], error)) {
                error.Within(key);
                return false;
            }
        }
        return true;
    }
};

// Lets a concept ask whether a type declared its fields.
struct JsonFieldProbe {
    template <class F>
    void operator()(const char*, F&) const {}
};

template <class T>
concept JsonRecord = requires(T& record) { VisitJsonFields(record, JsonFieldProbe{}); };

// A record is an object of its declared fields in declaration order. Reading fills the members
// present and leaves the other fields as they are; members of no field are ignored.
template <JsonRecord T>
struct JsonCodec<T> {
    static void Write(JsonWriter& w, const T& record) {
        // Field names are the same for every record of T: escaped once.
        static const std::vector<std::string> keys = [&record] {
            std::vector<std::string> escaped;
            VisitJsonFields(record, [&escaped](const char* name, const auto&) {
                escaped.push_back(JsonWriter::EscapedKeyText(name));
            });
            return escaped;
        }();
        w.BeginObject();
        std::size_t field = 0;
        VisitJsonFields(record, [&w, &field](const char*, const auto& value) {
            w.EscapedKey(keys[field++]);
            WriteJsonValue(w, value);
        });
        w.EndObject();
    }
    static bool Read(const Json& j, T& record, JsonReadError& error) {
        if (!j.is_object()) return error.Fail("an object", j);
        bool ok = true;
        VisitJsonFields(record, [&](const char* name, auto& field) {
            if (!ok) return;
            auto member = j.find(name);
            if (member == j.end() || ReadJsonValue(*member, field, error)) return;
            error.Within(name);
            ok = false;
        });
        return ok;
    }
};

}  // namespace engine

#define SNORTLOCK_JSON_VISIT_FIELD(field) visit(#field, self.field);

// Declares the serialized fields of a record, in order; place it after the record, in the
// record's namespace: SNORTLOCK_JSON_RECORD(Prank, link, laughers, notLaughers)
#define SNORTLOCK_JSON_RECORD(Type, ...)                                                 \
    template <class Self, class Visit>                                                   \
        requires std::is_same_v<std::remove_const_t<Self>, Type>                         \
    void VisitJsonFields(Self& self, Visit&& visit) {                                    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SNORTLOCK_JSON_VISIT_FIELD, __VA_ARGS__)) \
    }
