#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/JsonCodec.h"
#include "engine/json/JsonParser.h"

namespace engine {

// The outcome of reading JSON text into a T.
template <class T>
struct JsonRead {
    std::optional<T> value;  // none when the text was blank or JSON null, or did not give a T
    std::string error;       // why the text did not give a T; empty when it did or was null
};

// The general serializer: any type JsonCodec knows, dictionaries included, as compact JSON.
//
// Reading never throws. Blank text and JSON null give no value and no error. Text that is not
// JSON (including invalid UTF-8 and nesting deeper than JsonParser::kMaxDepth) and a value of
// the wrong type or out of range give no value and a one-line error naming the place, e.g.
// "expected a boolean at cat.videoStats.prank_1.watched, found string". Unknown members are
// ignored, a null member keeps the field's default, and a repeated member keeps its first
// place with its last value. Writing always gives valid JSON: invalid UTF-8 becomes U+FFFD
// and non-finite numbers become the strings "NaN", "Infinity" and "-Infinity".
class JsonConvert {
public:
    template <class T>
    static std::string SerializeObject(const T& value) {
        std::string text;
        SerializeObject(value, text);
        return text;
    }

    // The same text written over out, whose storage is reused: a large value written again
    // and again costs no allocation once out has grown to its size.
    template <class T>
    static void SerializeObject(const T& value, std::string& out) {
        JsonWriter writer(std::move(out));
        WriteJsonValue(writer, value);
        out = writer.Take();
    }

    // Blank text reads as JSON null: no value and no error.
    template <class T>
    static JsonRead<T> DeserializeObject(std::string_view text) {
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
        Json document;
        std::string error;
        if (!JsonParser::Parse(text, document, error)) return {std::nullopt, std::move(error)};
        return FromValue<T>(document);
    }

    template <class T>
    static JsonRead<T> FromValue(const Json& value) {
        if (value.is_null()) return {};
        T out{};
        JsonReadError error;
        if (!JsonCodec<T>::Read(value, out, error)) return {std::nullopt, error.Message()};
        return {std::move(out), {}};
    }
};

}  // namespace engine
