#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

// One argument of a composite format. Floats stay floats so that their shortest text is a
// float's, as the game's 32-bit arithmetic expects.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, float, double, bool, std::string>;

    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
    FormatArg(T v) : value_(static_cast<std::int64_t>(v)) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
    FormatArg(T v) : value_(static_cast<std::uint64_t>(v)) {}
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const std::string& v) : value_(v) {}

    // The argument formatted by one format item's format string (may be empty).
    std::string ToString(std::string_view format) const;

private:
    Value value_;
};

// C#-style composite formatting: "{0}", "{1,2:00}", "{0:N0}", "{0:0.#}", "{0:#,0}", "{{" and "}}".
// A malformed item or an index without an argument is left in the text as written.
std::string FormatArgs(std::string_view format, const FormatArg* args, std::size_t count);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return FormatArgs(format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(format, list, sizeof...(A));
    }
}

// The UTC calendar fields of a time through a composite format: {0} year, {1} month, {2} day,
// {3} hour, {4} minute, {5} second, {6} millisecond.
std::string FormatUtcTime(std::string_view format, std::chrono::system_clock::time_point time);

// A number formatted by a .NET numeric format string ("N0", "F2", "D3", "0.#", "#,0", "00").
std::string FormatNumber(double value, std::string_view format);
std::string FormatInteger(std::int64_t value, std::string_view format);

// The shortest text that reads back as the same value, as the platform's default number text.
std::string ShortestText(double value);
std::string ShortestText(float value);

}  // namespace engine
