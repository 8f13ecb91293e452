/*
 * Packs call arguments of different C++ types into one variant and unpacks them again to a
 * method's parameter type. ToMethodArg reduces a value to one of a few stored kinds, and
 * FromMethodArg converts from those, refusing kinds that do not fit.
 */
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace engine {

// Only declared here: code that passes object pointers through these templates needs the full
// class, as dynamic_cast does.
class Object;

// An argument of an authored call: given in the scene file, or passed on by the event.
using MethodArg = std::variant<std::monostate, bool, std::int64_t, double, std::string, Object*>;

template <class A>
MethodArg ToMethodArg(const A& value) {
    using T = std::decay_t<A>;
    // Tested first, as bool is also integral and would be stored as a number.
    if constexpr (std::is_same_v<T, bool>) return value;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return static_cast<std::int64_t>(value);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<double>(value);
    else if constexpr (std::is_convertible_v<T, std::string>) return std::string(value);
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>) return static_cast<Object*>(value);
    else return std::monostate{};
}

// Converts to a method's parameter type; false when the kinds do not match.
template <class P>
bool FromMethodArg(const MethodArg& arg, P& out) {
    using T = std::decay_t<P>;
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (auto* i = std::get_if<std::int64_t>(&arg)) return out = static_cast<T>(*i), true;
        // Truncates toward zero: 2.9 becomes 2.
        if (auto* d = std::get_if<double>(&arg)) return out = static_cast<T>(*d), true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* d = std::get_if<double>(&arg)) return out = static_cast<T>(*d), true;
        if (auto* i = std::get_if<std::int64_t>(&arg)) return out = static_cast<T>(*i), true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return out = *s, true;
    } else if constexpr (std::is_pointer_v<T>) {
        // A null pointer is a valid argument, but a non-null object of another class casts to null
        // and reports a mismatch, with out left null.
        if (auto* o = std::get_if<Object*>(&arg)) return out = dynamic_cast<T>(*o), out != nullptr || *o == nullptr;
    }
    // Also reached for std::monostate, which matches no parameter type; out is unchanged.
    return false;
}

}  // namespace engine
